#include "updater/UpdaterPreferences.h"

#include "platform/Folders.h"
#include "platform/SmallFile.h"

#include <QSaveFile>

namespace updater {

namespace {

// The text after the first `from`, up to the next `from`, and of that the part before `cut`.
QString between(QStringView line, QChar from, QStringView cut) {
    const qsizetype at = line.indexOf(from);
    if (at < 0) return {};
    QStringView rest = line.mid(at + 1);
    const qsizetype next = rest.indexOf(from);
    if (next >= 0) rest = rest.left(next);
    const qsizetype c = rest.indexOf(cut);
    if (c >= 0) rest = rest.left(c);
    return rest.toString();
}

} // namespace

Preferences parsePreferences(const QString& text) {
    Preferences entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        entries.insert(between(line, u'<', u">"), between(line, u'>', u"</"));
    }
    return entries;
}

QString formatPreferences(const Preferences& entries) {
    QString text;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += QStringLiteral("<%1>%2</%1>\n").arg(it.key(), it.value());
    return text;
}

QString preferencesFile(const QString& appName) {
    const platform::FileRef folder = platform::SpecialFolder::Preferences();
    const platform::FileRef file = folder.child(appName + QStringLiteral("_SparkPlug"));
    return file.isNull() ? QString() : file.posixPath();
}

Preferences loadPreferences(const QString& appName) {
    // Only a regular file of a sane size: anything else counts as no file.
    const std::optional<QByteArray> bytes = platform::readSmallFile(preferencesFile(appName));
    if (!bytes) return {};
    return parsePreferences(QString::fromUtf8(*bytes));
}

void savePreferences(const QString& appName, const Preferences& entries) {
    const QString path = preferencesFile(appName);
    // A name that leads to no regular file (a link to a device, a FIFO) is replaced, not written
    // through.
    if (path.isEmpty() || !platform::clearForFile(path)) return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(formatPreferences(entries).toUtf8());
    file.commit();
}

} // namespace updater
