#pragma once
// Internal: the temporary-then-rename rule for every file the imaging layer writes.
// A unique empty file is made in the final file's folder (so the rename is atomic on the same
// file system); commit() renames it over the final name. Until then the final name keeps
// whatever was there. The destructor removes an uncommitted temporary file.
// The folder is held open from create() to commit(), and everything happens through it: the file
// is made in it (never through a link, never over an existing name), writers fill it through its
// descriptor only (write(), replace(), or a vips target on descriptor()), and the rename stays in
// it. Nothing opens the temporary file by a path, so a folder swapped for a link meanwhile gets
// nothing written through it; commit() then refuses, since the final path no longer leads to the
// folder the file is in. Temporary names are cut by bytes (NAME_MAX), on a character boundary.
// A temporary file is locked while it is in work; the first file made in a folder clears the
// unlocked ones there, which a killed or crashed run left behind.
// One thread at a time; never throws.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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
    // The temporary file, open for reading and writing (close-on-exec); -1 when there is none.
    // Whoever writes through it directly calls wrote() first.
    int descriptor() const { return fd_; }
    // The temporary file's name in its folder, for messages and tests: never to be opened.
    QString tempName() const;
    const QString& finalPath() const { return final_; }

    // Writes size bytes at the descriptor's offset, every write checked; false with the system's
    // reason (a full disk, say).
    bool write(const void* data, size_t size, QString* error);
    // The temporary file's whole contents become bytes.
    bool replace(const QByteArray& bytes, QString* error);
    // The temporary file's whole contents; nothing (with *error) when it cannot be read.
    std::optional<QByteArray> readAll(QString* error) const;
    // Marks that the file is being written; the first call reaches Step::Write.
    void wrote();

    // Replaces the final file by the temporary one (an existing file's permissions are kept).
    bool commit(QString* error);
    // Removes the temporary file; the final name is left alone.
    void discard();

    // The moments of a write a test may act in (setStepHook): the first bytes going into the
    // temporary file, the start of the metadata step, and the rename.
    enum class Step { Write, Metadata, Commit };
    using StepHook = std::function<void(Step, const AtomicFile&)>;
    // Tests only: hook runs at each step of every file written from now on (none: no hook).
    static void setStepHook(StepHook hook);
    // Runs the hook, if any, for this file.
    void reach(Step step) const;

private:
    QString final_;
    QString folder_;
    QByteArray finalName_; // the final and the temporary file's names in the held folder
    QByteArray tempName_;
    int folderFd_ = -1; // the folder, held while the temporary file is in work
    int fd_ = -1;       // the temporary file, open and locked while it is in work
    bool wrote_ = false;
};

// The folder of path, quoted for messages.
QString folderForMessage(const QString& path);

} // namespace imaging::detail
