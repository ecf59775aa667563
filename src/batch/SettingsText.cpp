/*
 * Builds the settings text, escapes and unescapes its values, and writes the bytes to disk. A
 * Writer starts with the header, add() appends two lines per setting, and bytes() supplies the
 * closing lines. escape() and unescape() must agree on the sequences in kEscapes, or a value would
 * not read back as it was written.
 */
#include "batch/SettingsText.h"

#include <QSaveFile>

namespace batch::settingstext {

namespace {
constexpr QChar kCR = QChar(13);

struct Escape {
    QLatin1String sequence;
    QChar character;
};
// "&amp;" first: a literal "&" before any sequence is written as "&amp;".
const Escape kEscapes[] = {{QLatin1String("&amp;"), QChar('&')},
                           {QLatin1String("&lt;"), QChar('<')},
                           {QLatin1String("&#13;"), QChar(13)},
                           {QLatin1String("&#10;"), QChar(10)}};

bool startsEscape(const QString& text, qsizetype at) {
    for (const Escape& e : kEscapes)
        if (QStringView(text).mid(at).startsWith(e.sequence)) return true;
    return false;
}
} // namespace

QString header() {
    const QChar q('"');
    return QStringLiteral("<?xml version=") + q + "1.0" + q + " encoding=" + q + "UTF-8" + q + "?>" +
           "<!DOCTYPE plist PUBLIC " + q + "-//Apple Computer//DTD PLIST 1.0//EN" + q + " " + q +
           "http://www.apple.com/DTDs/PropertyList-1.0.dtd" + q + ">" + "<plist version=" + q + "1.0" + q +
           ">" + "<dict>";
}

Writer::Writer(bool emptySecondLine) : text_(header() + kCR) {
    if (emptySecondLine) text_ += kCR;
}

void Writer::add(const QString& name, const QString& value) {
    // Only the value is escaped. The name goes in as it stands, so it must not contain markup
    // characters.
    text_ += QStringLiteral("<key>") + name + ' ' + escape(value) + QStringLiteral("</key>") + kCR;
    text_ += QStringLiteral(" <false/>") + kCR;
}

// The closing lines go onto a copy, so text_ stays open and more settings can still be added
// afterwards.
QByteArray Writer::bytes() const {
    return (text_ + QStringLiteral("</dict>") + kCR + QStringLiteral("</plist>") + kCR + '\n').toUtf8();
}

QString escape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // "a&b" stays as it is, but a literal "&lt;" becomes "&amp;lt;". Left alone, it would read
        // back as "<".
        if (c == '&' && startsEscape(value, i))
            out += QLatin1String("&amp;");
        else if (c == '<')
            out += QLatin1String("&lt;");
        else if (c == QChar(13))
            out += QLatin1String("&#13;");
        else if (c == QChar(10))
            out += QLatin1String("&#10;");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& text) {
    if (!text.contains('&')) return text;
    QString out;
    out.reserve(text.size());
    // Steps over a whole sequence at once and never scans its own output again, so "&amp;lt;"
    // gives "&lt;" and not "<". An "&" that starts no known sequence is copied unchanged.
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const Escape& e : kEscapes) {
                if (QStringView(text).mid(i).startsWith(e.sequence)) {
                    out += e.character;
                    i += e.sequence.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

QString decode(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The flush is checked here: commit() alone lets a short write pass as success.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // The rename over path happens here and can itself fail, so its result is the answer.
    return file.commit();
}

} // namespace batch::settingstext
