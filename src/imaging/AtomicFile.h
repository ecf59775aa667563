#pragma once
// Internal: the temporary-then-rename rule for every file the imaging layer writes.
// A unique empty file is made in the final file's folder (so the rename is atomic on the same
// file system); writers fill it by its path; commit() renames it over the final name. Until then
// the final name keeps whatever was there. The destructor removes an uncommitted temporary file.
// The folder is held open from create() to commit(): the file is made and renamed in it, never
// through a link, and commit() refuses when the path the writers used no longer leads to the
// file made there. Temporary names are cut by bytes (NAME_MAX), on a character boundary.
// A temporary file is locked while it is in work; the first file made in a folder clears the
// unlocked ones there, which a killed or crashed run left behind.
// One thread at a time; never throws.

#include <QByteArray>
#include <QString>

namespace imaging::detail {

class AtomicFile {
public:
    explicit AtomicFile(QString finalPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file. False with a readable error when the folder is missing or not
    // writable.
    bool create(QString* error);
    const QString& tempPath() const { return temp_; }
    const QString& finalPath() const { return final_; }
    // Replaces the final file by the temporary one (an existing file's permissions are kept).
    bool commit(QString* error);
    // Removes the temporary file; the final name is left alone.
    void discard();

private:
    QString final_;
    QString temp_;
    QByteArray finalName_; // the final and the temporary file's names in the held folder
    QByteArray tempName_;
    int folderFd_ = -1; // the folder, held while the temporary file is in work
    int lock_ = -1;     // the temporary file, open and locked while it is in work
};

// The folder of path, quoted for messages.
QString folderForMessage(const QString& path);

} // namespace imaging::detail
