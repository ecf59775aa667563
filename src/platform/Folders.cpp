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

FileRef Temporary() {
    // Created on first use, thread-safe by the rules of function statics; destroyed (and emptied)
    // at normal process exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantrell-XXXXXX"));
    return dir.isValid() ? FileRef(dir.path()) : FileRef();
}

} // namespace platform::SpecialFolder
