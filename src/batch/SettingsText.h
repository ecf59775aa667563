#pragma once
// The settings text layout shared by the preference file and the user preset files: a
// line-by-line text that imitates a property list. Line 1 is the header (XML declaration,
// property-list document type, "<plist version="1.0">" and "<dict>"); presets follow it with one
// empty line. Then two lines per setting: "<key>" + name + " " + value + "</key>" and " <false/>".
// Then "</dict>" and "</plist>". Every line ends with a carriage return; the file then ends with
// the platform's own line end, as a text stream's write-line call added it.
//
// Values are escaped so a text can hold any character and still read back whole: "<" becomes
// "&lt;", a carriage return "&#13;", a line feed "&#10;", and an "&" only where it would start one
// of these (or "&amp;") becomes "&amp;". A text without these characters is written as it
// stands, so such files are byte for byte what the layout describes. Pure functions, any thread.

#include <QByteArray>
#include <QString>

namespace batch::settingstext {

// The header line without its carriage return (176 characters).
QString header();

// Collects the lines of one settings text.
class Writer {
public:
    // emptySecondLine: the preset files' empty line after the header.
    explicit Writer(bool emptySecondLine);
    void add(const QString& name, const QString& value);
    void addSwitch(const QString& name, bool on) {
        add(name, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The whole file: the lines, "</dict>", "</plist>", each ended by a carriage return, then "\n".
    QByteArray bytes() const;

private:
    QString text_;
};

QString escape(const QString& value);
QString unescape(const QString& text);

// The file's bytes as text (UTF-8; invalid bytes become replacement characters).
QString decode(const QByteArray& bytes);

// Writes a settings file through a temporary file renamed over path, so a failed write keeps
// the old file whole and leaves no temporary behind. Every write is checked (a full disk or a
// size limit fails it). False when the file could not be written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace batch::settingstext
