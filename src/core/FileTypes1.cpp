/*
 * Holds one registry of file types and answers filter questions from it. _Initialize fills the
 * registry; a filter is then split into type names, each name is looked up, and the extensions
 * found are compared with a file name or turned into dialog patterns. Before _Initialize no name
 * is found, so no file passes.
 */
#include "core/FileTypes1.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace FileTypes1 {

namespace {

// The unique_ptrs own the types; all holds plain pointers to them in order of registration. A type
// is not replaced once made, so these pointers stay valid.
struct Registry {
    std::unique_ptr<FileType> jpeg, png, tiff;
    std::vector<const FileType*> all;
};

Registry& registry() {
    static Registry r;
    return r;
}

void Register(const FileType* type) {
    auto& all = registry().all;
    for (const FileType* t : all)
        if (t == type) return;
    all.push_back(type);
}

std::unique_ptr<FileType> make(const char* name, const char* extensions, const char* macType,
                               const char* macCreator) {
    auto t = std::make_unique<FileType>();
    t->Name = QString::fromLatin1(name);
    t->Extensions = QString::fromLatin1(extensions);
    t->MacType = QString::fromLatin1(macType);
    t->MacCreator = QString::fromLatin1(macCreator);
    return t;
}

} // namespace

QStringList FileType::extensionList() const {
    QStringList out;
    // Drops one leading dot: ".jfif;.jpe" gives "jfif" and "jpe".
    for (const QString& e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << e.mid(e.startsWith(QLatin1Char('.')) ? 1 : 0).toLower();
    return out;
}

void _Initialize() {
    Registry& r = registry();
    if (!r.jpeg) {
        r.jpeg = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw");
        Register(r.jpeg.get());
    }
    if (!r.png) {
        r.png = make("image/png", ".png", "PNGf", "ogle");
        Register(r.png.get());
    }
    if (!r.tiff) {
        r.tiff = make("image/tiff", ".tiff", "TIFF", "prvw");
        Register(r.tiff.get());
    }
}

const FileType* pJpeg() {
    return registry().jpeg.get();
}
const FileType* pPng() {
    return registry().png.get();
}
const FileType* pTiff() {
    return registry().tiff.get();
}

QString All() {
    // These names must equal those given to make() in _Initialize, letter for letter, or
    // registered() finds nothing for them.
    return QStringLiteral("image/jpeg;image/png;image/tiff;");
}

const FileType* registered(const QString& name) {
    for (const FileType* t : registry().all)
        if (t->Name == name) return t;
    return nullptr;
}

namespace {
QStringList extensionsOf(const QString& filter) {
    QStringList out;
    for (const QString& name : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const FileType* t = registered(name)) out << t->extensionList();
    return out;
}
} // namespace

bool passes(const QString& filter, const QString& fileName) {
    // Cuts off the folders first, so a dot in a folder name is not taken for the start of an
    // extension.
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Refuses names with no dot (-1), with only a leading dot (".png", 0) or with a dot at the end
    // ("photo."). "a.b.JPG" goes on with "jpg".
    if (dot <= 0 || dot == name.size() - 1) return false;
    return extensionsOf(filter).contains(name.mid(dot + 1).toLower());
}

QString dialogNameFilter(const QString& filter) {
    QStringList patterns;
    // Gives each extension in lower and upper case: "image/png;" becomes "Images (*.png *.PNG)".
    for (const QString& e : extensionsOf(filter))
        patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace FileTypes1
