#pragma once
// What a drop brings: the picture files of the dropped files and folders, by the rules a drop on
// the main window and the headless runner's folder sources share.
//
// The rules: the dropped items are walked in order until one that has no file (picture data
// dragged from another program). A dropped file is taken when its extension is not "pdf" (in any
// case) and it holds a picture; a dropped link is followed to what it names. A dropped folder is
// scanned through a last-in-first-out work list that starts with the folder: a file taken from
// it is collected when it holds a picture (PDF included); a folder gives its entries by name.
// Symbolic links met inside the scan are passed over, whatever they point to (a file, a folder,
// the folder itself or nothing), and the folder's other entries still count: no link is
// followed, so a loop of links ends at once and no file is reached twice through one. Hidden
// entries (names starting with ".": caches, thumbnails, version control) are passed over. The
// whole drop is refused when its first item has no file or is a bundle (an application or
// another package folder).
//
// Pure functions of the file system; any thread.

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

struct DroppedItem {
    QString path; // the local path; empty when the item has no file
    bool hasFile() const { return !path.isEmpty(); }
};

// How many files the scan tests side by side before it hands their pictures on.
inline constexpr int kScanBatchSize = 64;

// A folder the system treats as one document: an application or another package.
bool isBundle(const QString& path);
// Whether a drop of these items is taken at all: the first item has a file and is no bundle.
bool dropAcceptable(const QVector<DroppedItem>& items);

// The picture files the items bring, in the order of the rules above. cancel (may be null) is
// polled between entries; batch (may be empty) is called with the pictures of every
// kScanBatchSize files tested.
QStringList collectDropped(const QVector<DroppedItem>& items, const std::atomic<bool>* cancel = nullptr,
                           const std::function<void(const QStringList&)>& batch = {});
