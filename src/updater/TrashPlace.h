#pragma once
// A place in the user's Trash for the install being replaced, claimed before the old install is
// moved there, as the freedesktop Trash asks: the ".trashinfo" record is created first (and
// only if no other has that name), then the item may be moved to files/<name>. GUI thread.

#include <QString>

namespace updater {

struct TrashPlace {
    QString item; // <Trash>/files/<name>; empty when no place could be claimed
    QString info; // <Trash>/info/<name>.trashinfo
};

// Claims "<wanted>" in the Trash, or "<wanted without .app> 2.app" and so on when it is taken,
// recording originalPath as the place the item came from.
TrashPlace claimTrashPlace(const QString& wanted, const QString& originalPath);
// Gives a claimed place back when nothing was moved there.
void releaseTrashPlace(const TrashPlace& place);

} // namespace updater
