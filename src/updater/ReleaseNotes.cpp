#include "updater/ReleaseNotes.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace updater {

namespace {

constexpr QChar kBreak(0x200B); // zero-width space: a break opportunity that shows nothing

struct Token {
    enum Kind { Text, Tag, Raw, Other };
    Kind kind = Text;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString name; // a tag's, in lower case
    bool closing = false;
    bool selfClosing = false;
};

bool isNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}
bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The page cut into text, tags, comments and the raw content of script and style elements, in
// one pass; a tag or comment left open runs to the end.
QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != u'<') {
            qsizetype j = s.indexOf(u'<', i);
            if (j < 0) j = n;
            out.append({Token::Text, i, j, {}, false, false});
            i = j;
            continue;
        }
        if (QStringView(s).mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype close = s.indexOf(QLatin1String("-->"), i + 4);
            const qsizetype end = close < 0 ? n : close + 3;
            out.append({Token::Other, i, end, {}, false, false});
            i = end;
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == u'/';
        const qsizetype nameAt = i + (closing ? 2 : 1);
        if (nameAt < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
            qsizetype close = s.indexOf(u'>', i);
            const qsizetype end = close < 0 ? n : close + 1;
            out.append({Token::Other, i, end, {}, false, false});
            i = end;
            continue;
        }
        if (nameAt >= n || !isLetter(s[nameAt])) {
            // A "<" that starts no tag is text.
            out.append({Token::Text, i, i + 1, {}, false, false});
            ++i;
            continue;
        }
        qsizetype j = nameAt;
        while (j < n && isNameChar(s[j]))
            ++j;
        Token t{Token::Tag, i, n, s.mid(nameAt, j - nameAt).toLower(), closing, false};
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = s[j];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                t.end = j + 1;
                t.selfClosing = s[j - 1] == u'/';
                break;
            }
        }
        out.append(t);
        i = t.end;
        if (!closing && (t.name == QLatin1String("script") || t.name == QLatin1String("style"))) {
            // Their content is no markup and no text to show.
            qsizetype close = s.indexOf(QLatin1String("</") + t.name, i, Qt::CaseInsensitive);
            if (close < 0) close = n;
            if (close > i) out.append({Token::Raw, i, close, {}, false, false});
            i = close;
        }
    }
    return out;
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == QLatin1String(n)) return true;
    return false;
}

// Elements that never hold others.
bool isVoid(const QString& name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                          "source", "track", "wbr"});
}
// Elements whose end the viewer supplies itself: never counted as nesting.
bool closesItself(const QString& name) {
    return isOneOf(name, {"p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup", "thead", "tbody",
                          "tfoot", "colgroup", "caption", "rt", "rp", "html", "head", "body"});
}

// Whether the viewer lays the page out at once: nesting and tables within the limits.
bool staysSimple(const QList<Token>& tokens) {
    QStringList open;
    int tables = 0;
    int cells = 0;
    for (const Token& t : tokens) {
        if (t.kind != Token::Tag || isVoid(t.name)) continue;
        if (!t.closing && (t.name == QLatin1String("td") || t.name == QLatin1String("th"))) {
            if (++cells > kNotesTableCells) return false;
        }
        if (closesItself(t.name)) continue;
        if (!t.closing) {
            if (t.selfClosing) continue;
            open.append(t.name);
            if (t.name == QLatin1String("table") && ++tables > kNotesTableDepth) return false;
            if (open.size() > kNotesElementDepth) return false;
            continue;
        }
        // An end tag closes the innermost element of its name and all inside it; a stray one
        // closes nothing.
        const qsizetype at = open.lastIndexOf(t.name);
        if (at < 0) continue;
        for (qsizetype k = at; k < open.size(); ++k)
            if (open[k] == QLatin1String("table")) --tables;
        open.resize(at);
    }
    return true;
}

// Where the entity that starts at text[i] ("&amp;", "&#8212;") ends: the index of its ';', or -1.
qsizetype entityEnd(QStringView text, qsizetype i) {
    qsizetype end = i + 1;
    while (end < text.size() && end - i < 32 && (text[end].isLetterOrNumber() || text[end] == u'#'))
        ++end;
    return end < text.size() && text[end] == u';' ? end : -1;
}

// Appends text, putting a break opportunity into every run of more than kNotesWordLength
// characters without a blank. run carries the length of the current run across pieces; an
// entity ("&amp;") counts as one character and is never split.
void appendBroken(QString& out, QStringView text, int& run) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isSpace() || c == kBreak) {
            run = 0;
            out += c;
            continue;
        }
        if (run >= kNotesWordLength) {
            out += kBreak;
            run = 0;
        }
        if (c == u'&') {
            const qsizetype end = entityEnd(text, i);
            if (end > 0) {
                out += text.mid(i, end - i + 1);
                i = end;
                ++run;
                continue;
            }
        }
        out += c;
        // A surrogate pair is one character: never broken between its halves.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) out += text[++i];
        ++run;
    }
}

QString decodeEntity(QStringView name) {
    static const std::pair<const char*, char16_t> kNamed[] = {
        {"amp", u'&'},        {"lt", u'<'},          {"gt", u'>'},         {"quot", u'"'},
        {"apos", u'\''},      {"nbsp", u'\u00A0'},   {"copy", u'\u00A9'},  {"reg", u'\u00AE'},
        {"trade", u'\u2122'}, {"hellip", u'\u2026'}, {"mdash", u'\u2014'}, {"ndash", u'\u2013'},
        {"bull", u'\u2022'},  {"laquo", u'\u00AB'},  {"raquo", u'\u00BB'},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    for (const auto& [n, c] : kNamed)
        if (name == QLatin1String(n)) return QString(QChar(c));
    return {};
}

// Text of a page without markup: entities decoded, blanks collapsed as the viewer would.
QString decodeText(QStringView text, bool keepLines) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'&') {
            const qsizetype end = entityEnd(text, i);
            if (end > 0) {
                const QString decoded = decodeEntity(text.mid(i + 1, end - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    blank = false;
                    i = end;
                    continue;
                }
            }
        }
        if (c.isSpace() && !(keepLines && c == u'\n')) {
            if (!blank) out += u' ';
            blank = true;
            continue;
        }
        blank = false;
        out += c;
    }
    return out;
}

QString plainText(const QString& s, const QList<Token>& tokens) {
    QString text;
    int pre = 0;
    for (const Token& t : tokens) {
        const QStringView piece = QStringView(s).mid(t.begin, t.end - t.begin);
        if (t.kind == Token::Text) {
            text += decodeText(piece, pre > 0);
        } else if (t.kind == Token::Tag) {
            if (t.name == QLatin1String("pre")) pre = std::max(0, pre + (t.closing ? -1 : 1));
            if (t.name == QLatin1String("br")) {
                text += u'\n';
            } else if (!t.closing && t.name == QLatin1String("li")) {
                text += QStringLiteral("\n\u2022 ");
            } else if (!t.closing && (t.name == QLatin1String("td") || t.name == QLatin1String("th"))) {
                text += u'\t';
            } else if (isOneOf(t.name,
                               {"p",          "div",     "tr",     "table",  "ul",    "ol",  "dl", "dt", "dd",
                                "blockquote", "pre",     "hr",     "h1",     "h2",    "h3",  "h4", "h5", "h6",
                                "section",    "article", "header", "footer", "title", "head"})) {
                text += u'\n';
            }
        }
        // Comments, declarations and the content of script and style show nothing.
    }
    // Lines without the blanks around them, at most one empty line in a row.
    QString out;
    out.reserve(text.size());
    int newlines = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            ++newlines;
            continue;
        }
        if (!out.isEmpty()) out += newlines > 1 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        newlines = 1;
        out += trimmed;
    }
    return out;
}

} // namespace

QByteArray cutUtf8(const QByteArray& bytes, qsizetype limit) {
    if (bytes.size() <= limit) return bytes;
    qsizetype cut = std::max<qsizetype>(limit, 0);
    // bytes[cut] is the first byte left out: when it continues a character, that character goes.
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

ReleaseNotes boundedReleaseNotes(const QByteArray& page) {
    const QString html = QString::fromUtf8(cutUtf8(page, kReleaseNotesLimit));
    const QList<Token> tokens = tokenize(html);
    ReleaseNotes notes;
    notes.rich = staysSimple(tokens);
    int run = 0;
    if (notes.rich) {
        notes.text.reserve(html.size() + html.size() / kNotesWordLength);
        for (const Token& t : tokens) {
            const QStringView piece = QStringView(html).mid(t.begin, t.end - t.begin);
            if (t.kind == Token::Text)
                appendBroken(notes.text, piece, run);
            else
                notes.text += piece;
        }
    } else {
        const QString plain = plainText(html, tokens);
        notes.text.reserve(plain.size() + plain.size() / kNotesWordLength);
        appendBroken(notes.text, plain, run);
    }
    return notes;
}

} // namespace updater
