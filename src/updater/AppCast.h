#pragma once
// The update feed as text: reading it, choosing this program's values, comparing versions and
// the notice's signature. Pure functions without network, files or windows; any thread.
//
// The feed is searched as plain text for fixed markers: it must begin with "<sparkplug>" and be
// a whole XML document, is cut into blocks at every "<application>", and each value is the raw
// text between "<name>" and "</name>" (no trimming, no entity decoding, no nesting).

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

namespace updater {

// Text values by key: a block's 25-key table, or the 10-key record the later steps read
// ("Name", "NewestVersion", "CurrentVersion", "WebpageURL", "ReleasenotesURL", "DownloadURL",
// "Signature", "NotificationTitle", "NotificationMessage", "NotificationURL").
using Info = QMap<QString, QString>;

// The reasons a feed is refused with.
inline constexpr const char* kInvalidAppCastReason = "Invalid AppCast data returned by the server.";
inline constexpr const char* kNoAppCastReason = "No AppCast data returned by the server.";
inline constexpr const char* kNoPlatformReason =
    "No AppCast data returned by the server for the current platform.";

struct FeedResult {
    bool ok = false;
    QString reason; // set when !ok: one of the three reasons above
    // ok: the 10-key record. Refused for want of a platform: the matched block's 25-key table.
    // Otherwise empty.
    Info applicationInfo;
};

// One block's 25 values ("Name", then "UBVersion", "IntelVersion", "PPCVersion" and so on for
// the web page, release notes, download, signature and the three notice values); empty where an
// element is missing. A repeated element gives its first value; an element without its closing
// marker runs to its next opening marker or the end of the block.
Info GetApplicationInfo(const QByteArray& block);

// Reads a feed for the program named appName (compared without regard to letter case, nothing
// trimmed; the first matching block wins) running version major.minor.bug. The Intel values are
// chosen when the block has an Intel version, else the universal ones. A feed that does not begin
// with "<sparkplug>", or that the XML reader cannot read to its end without an error, is invalid.
FeedResult readAppCast(const QByteArray& content, const QString& appName, int major, int minor, int bug);

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t bug = 0;
};

// The decimal number a field starts with; 0 when it is empty or starts with anything but a
// digit; held at the largest 32-bit value when it is longer.
std::int32_t versionField(const QString& field);
// The first three "."-separated fields; missing ones count as 0, later ones are ignored.
Version parseVersion(const QString& text);
// True when offered is newer, by major, then minor, then bug number.
bool isNewer(const Version& offered, const Version& running);

// The notice's signature: the MD5 of the title's and the message's UTF-8 bytes, in that order
// with nothing between them, as 32 lower-case hexadecimal digits.
QString noticeSignature(const QString& title, const QString& message);

// The updater's name of the program: the executable's file name with every ".debug" removed.
QString applicationName(const QString& executableFile);

} // namespace updater
