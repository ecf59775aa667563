/*
 * Turns the bytes of an update feed into a FeedResult and supplies the version arithmetic that
 * goes with it. readAppCast() checks the start marker and the document as a whole, then hands one
 * application block after another to GetApplicationInfo() until a name matches. From that block's
 * table it picks one platform and copies its values to keys without a platform prefix. The version
 * functions stand apart from this: parseVersion() splits a text into numbers and isNewer()
 * compares them.
 */
#include "updater/AppCast.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QList>
#include <QXmlStreamReader>

#include <limits>

namespace updater {

namespace {

// Element names (without the platform prefix) and their keys, in the order of a block's table.
struct Element {
    const char* element;
    const char* key;
};
// Prefix and name are joined on both sides: "intel_" + "version" is looked up and stored as
// "Intel" + "Version". readAppCast() spells out the same keys, so a renamed key must change there
// too.
constexpr Element kPlatformElements[] = {
    {"version", "Version"},
    {"webpage", "WebpageURL"},
    {"releasenote", "ReleasenotesURL"},
    {"download", "DownloadURL"},
    {"signature", "Signature"},
    {"notification_title", "NotificationTitle"},
    {"notification_message", "NotificationMessage"},
    {"notification_url", "NotificationURL"},
};
struct Platform {
    const char* prefix;
    const char* key;
};
// The PPC values enter the table, but readAppCast() chooses only between Intel and UB.
constexpr Platform kPlatforms[] = {{"ub_", "UB"}, {"intel_", "Intel"}, {"ppc_", "PPC"}};

// Whether the XML reader gets through the whole document without an error. A feed cut short
// without a length arrives as if whole, and its last value would be taken cut (a download address
// ending inside its port number).
bool isWholeDocument(const QByteArray& content) {
    QXmlStreamReader xml(content);
    while (!xml.atEnd())
        xml.readNext();
    // atEnd() also turns true after an error, so leaving the loop does not yet prove that the
    // document was complete.
    return !xml.hasError() && xml.tokenType() == QXmlStreamReader::EndDocument;
}

QString elementValue(const QByteArray& block, const QByteArray& name) {
    const QByteArray open = '<' + name + '>';
    const QByteArray close = "</" + name + '>';
    const qsizetype at = block.indexOf(open);
    if (at < 0) return {};
    const qsizetype start = at + open.size();
    // The piece is cut at the next opening marker before the closing one is looked for. So
    // "<name>A<name>B</name>" gives "A" and not "A<name>B".
    qsizetype end = block.indexOf(open, start);
    if (end < 0) end = block.size();
    QByteArray piece = block.mid(start, end - start);
    const qsizetype closeAt = piece.indexOf(close);
    if (closeAt >= 0) piece.truncate(closeAt);
    return QString::fromUtf8(piece);
}

} // namespace

Info GetApplicationInfo(const QByteArray& block) {
    Info table;
    table.insert(QStringLiteral("Name"), elementValue(block, "name"));
    for (const Element& e : kPlatformElements)
        for (const Platform& p : kPlatforms)
            table.insert(QLatin1String(p.key) + QLatin1String(e.key),
                         elementValue(block, QByteArray(p.prefix) + e.element));
    return table;
}

FeedResult readAppCast(const QByteArray& content, const QString& appName, int major, int minor, int bug) {
    FeedResult r;
    static const QByteArray kStart("<sparkplug>");
    // The marker must be the very first bytes: a space or an XML declaration before it refuses the
    // feed. Its letter case does not matter, while the markers searched for later must match
    // exactly.
    if (content.size() < kStart.size() || content.left(kStart.size()).toLower() != kStart ||
        !isWholeDocument(content)) {
        r.reason = QString::fromLatin1(kInvalidAppCastReason);
        return r;
    }

    static const QByteArray kBlock("<application>");
    Info table;
    bool found = false;
    qsizetype at = content.indexOf(kBlock);
    while (at >= 0 && !found) {
        const qsizetype start = at + kBlock.size();
        at = content.indexOf(kBlock, start);
        // The block runs up to the next marker; for the last one, at is negative and the length -1
        // takes everything to the end. The same negative value ends the loop.
        const QByteArray block = content.mid(start, at < 0 ? -1 : at - start);
        table = GetApplicationInfo(block);
        found = table.value(QStringLiteral("Name")).compare(appName, Qt::CaseInsensitive) == 0;
    }
    // Here the table still holds the last block examined, which belongs to another program, so it
    // is not put into the result.
    if (!found) {
        r.reason = QString::fromLatin1(kNoAppCastReason);
        return r;
    }

    QString platform;
    // The version alone decides, and all values then come from that one platform. A block with an
    // Intel version but no Intel download address yields an empty DownloadURL, even if a UB
    // address is present.
    if (!table.value(QStringLiteral("IntelVersion")).isEmpty())
        platform = QStringLiteral("Intel");
    else if (!table.value(QStringLiteral("UBVersion")).isEmpty())
        platform = QStringLiteral("UB");
    if (platform.isEmpty()) {
        r.reason = QString::fromLatin1(kNoPlatformReason);
        r.applicationInfo = table;
        return r;
    }

    Info info;
    info.insert(QStringLiteral("Name"), table.value(QStringLiteral("Name")));
    info.insert(QStringLiteral("NewestVersion"), table.value(platform + QStringLiteral("Version")));
    info.insert(QStringLiteral("CurrentVersion"), QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug));
    for (const char* key : {"WebpageURL", "ReleasenotesURL", "DownloadURL", "Signature", "NotificationTitle",
                            "NotificationMessage", "NotificationURL"})
        info.insert(QLatin1String(key), table.value(platform + QLatin1String(key)));
    r.ok = true;
    r.applicationInfo = info;
    return r;
}

std::int32_t versionField(const QString& field) {
    std::int64_t value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9') break;
        // The limit is checked after every digit, so value is at most 2147483647 before this step
        // and the result, at most 21474836479, fits in 64 bits. "12b3" stops at the b and gives
        // 12.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

Version parseVersion(const QString& text) {
    const QList<QStringView> fields = QStringView(text).split(u'.');
    const auto field = [&](int i) { return i < fields.size() ? fields[i].toString() : QString(); };
    return {versionField(field(0)), versionField(field(1)), versionField(field(2))};
}

// Compares numbers, not text: 1.10.0 is newer than 1.9.9. Equal versions give false.
bool isNewer(const Version& offered, const Version& running) {
    if (offered.major != running.major) return offered.major > running.major;
    if (offered.minor != running.minor) return offered.minor > running.minor;
    return offered.bug > running.bug;
}

QString noticeSignature(const QString& title, const QString& message) {
    return QString::fromLatin1(
        QCryptographicHash::hash(title.toUtf8() + message.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString applicationName(const QString& executableFile) {
    QString name = QFileInfo(executableFile).fileName();
    // Removes the text wherever it stands: "Tool.debug" becomes "Tool", and "Tool.debug.exe"
    // becomes "Tool.exe".
    name.remove(QStringLiteral(".debug"));
    return name;
}

} // namespace updater
