#pragma once
// The release notes as the offer shows them, bounded so that no page holds up the window: the
// viewer lays nested tables, deep nesting, big tables and long unbroken words out on the GUI
// thread at a cost that grows far faster than the page (22 nested tables in 362 bytes took
// a minute). Pure functions; any thread.

#include <QByteArray>
#include <QString>

namespace updater {

// What is fetched of the release notes at most; the rest is not read.
inline constexpr qsizetype kReleaseNotesLimit = 256 * 1024;
// Limits up to which a page is shown as the rich text it is.
inline constexpr int kNotesTableDepth = 4;    // tables inside tables
inline constexpr int kNotesElementDepth = 24; // elements inside elements
inline constexpr int kNotesTableCells = 2000; // cells of all tables
// Text runs without a blank get a break opportunity (a zero-width space) after this many
// characters.
inline constexpr int kNotesWordLength = 80;

struct ReleaseNotes {
    bool rich = false; // text is HTML for the viewer; otherwise plain text
    QString text;
};

// The page (UTF-8, at most kReleaseNotesLimit bytes) as rich text when it stays within the
// limits above, else its text without the markup (paragraphs, rows and list items on lines of
// their own, entities decoded). Either way long runs without a blank are broken.
ReleaseNotes boundedReleaseNotes(const QByteArray& page);

// bytes cut to at most limit bytes, never inside a UTF-8 character.
QByteArray cutUtf8(const QByteArray& bytes, qsizetype limit);

} // namespace updater
