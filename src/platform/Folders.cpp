#include "platform/Folders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace platform::SpecialFolder {

namespace {

FileRef located(QStandardPaths::StandardLocation where, bool create) {
    const QString path = QStandardPaths::writableLocation(where);
    if (path.isEmpty()) return {};
    if (create && !QDir().mkpath(path)) return {};
    return FileRef(path);
}

} // namespace

FileRef Preferences() {
    return located(QStandardPaths::GenericConfigLocation, true);
}
FileRef ApplicationSupport() {
    return located(QStandardPaths::GenericDataLocation, true);
}
FileRef Pictures() {
    return located(QStandardPaths::PicturesLocation, true);
}
FileRef Documents() {
    return located(QStandardPaths::DocumentsLocation, false);
}
FileRef Home() {
    return FileRef(QDir::homePath());
}

FileRef Trash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? FileRef() : FileRef(data + QStringLiteral("/Trash"));
}

namespace {

// Removed by descriptor at exit: an unpacked update may hold folders deeper than a path can
// name, which a removal by path would leave behind.
struct TemporaryFolder {
    QString path;
    TemporaryFolder() {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantrell-XXXXXX"));
        dir.setAutoRemove(false);
        if (dir.isValid()) path = dir.path();
    }
    ~TemporaryFolder() {
        if (!path.isEmpty()) removeTree(path);
    }
};

} // namespace

FileRef Temporary() {
    // Created on first use, thread-safe by the rules of function statics; destroyed (and emptied)
    // at normal process exit.
    static const TemporaryFolder folder;
    return folder.path.isEmpty() ? FileRef() : FileRef(folder.path);
}

} // namespace platform::SpecialFolder
