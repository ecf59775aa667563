#pragma once
// A reference to a file or folder by absolute POSIX path, standing in for the framework's file
// reference. It is a plain value (copy freely, use on any thread); it does not hold the file open,
// so the file may appear or vanish between calls. A null reference (default constructed, or from
// an invalid child name) answers false/empty to every query and fails every change.

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace platform {

class FileRef {
public:
    FileRef() = default;
    // A relative path is taken against the current folder now; "." and ".." parts are resolved
    // textually, symbolic links are kept.
    explicit FileRef(const QString& posixPath);

    bool isNull() const { return path_.isEmpty(); }
    QString posixPath() const { return path_; }

    QString name() const;
    // The text after the last "." of the name, without the "."; empty when the name has no dot,
    // ends in one, or only starts with one (".profile").
    QString extension() const;
    // The name without "." + extension(); the whole name when there is no extension.
    QString nameWithoutExtension() const;

    // Null for the root folder and for a null reference.
    FileRef parent() const;
    // The item called name inside this folder. A "/" in the name becomes ":", as the framework's
    // own file system showed it, so a name never reaches outside the folder; "", "." and ".."
    // give a null reference.
    FileRef child(const QString& name) const;

    // Symbolic links are followed; a dangling link does not exist.
    bool exists() const;
    bool isFolder() const;
    bool isWriteable() const;
    // Bytes the file occupies on disk (allocated blocks); 0 when it cannot be read.
    std::uint64_t physicalSize() const;
    // The number of items in the folder, hidden ones included; 0 when it is no readable folder.
    int count() const;

    // Birth time where the file system records it, otherwise an invalid QDateTime.
    QDateTime creationDate() const;
    // Invalid when the item does not exist.
    QDateTime modificationDate() const;
    // Sets the modification time (the access time is left alone); works on folders too.
    // False when the item does not exist, the date is invalid or the change is refused.
    bool setModificationDate(const QDateTime& when) const;

    // Creates this folder (its parent must exist). True when a folder is there afterwards,
    // including one that was already there; false for an existing file of that name.
    bool createAsFolder() const;

    friend bool operator==(const FileRef& a, const FileRef& b) { return a.path_ == b.path_; }
    friend bool operator!=(const FileRef& a, const FileRef& b) { return !(a == b); }

private:
    QString path_;
};

// Removes path and, when it is a folder, everything in it, however deep: the tree is walked by
// descriptor (openat/unlinkat, one folder open at a time), never through a path, so no length
// limit applies and no symbolic link is followed (a link is removed itself). Folders on another
// file system are left alone. True when path is gone afterwards (also when it never existed).
// Any thread; meant for the program's own private folders.
bool removeTree(const QString& path);

} // namespace platform
