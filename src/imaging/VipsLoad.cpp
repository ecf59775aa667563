/*
 * Picks a vips loader for a file and opens the file with it, in this process or through the
 * decoder helper. findLoader() goes by the head bytes where it can and asks the helper otherwise;
 * openWithLoader() takes the resulting nickname. In-process opening builds the vips operation by
 * hand: arguments first, then the build, then the output. Error texts come from vips' shared
 * buffer, which takeVipsError() empties.
 */
#include "imaging/FileSniff_p.h"
#include "imaging/VipsLoad_p.h"
#include "imaging/isolation/Isolation_p.h"

#include <QFile>
#include <QFileInfo>

namespace imaging::detail {

QString takeVipsError(const QString& fallback) {
    char* text = vips_error_buffer_copy();
    QString s = QString::fromUtf8(text ? text : "").trimmed();
    g_free(text);
    return s.isEmpty() ? fallback : s;
}

vips::VImage imageFromMemory(const void* data, size_t size, int width, int height, int bands,
                             VipsBandFormat format, VipsInterpretation interpretation) {
    // vips copies the pixels here, so the caller may free data after the return. The VImage below
    // takes over the reference to im.
    VipsImage* im = vips_image_new_from_memory_copy(data, size, width, height, bands, format);
    if (!im) throw vips::VError();
    return vips::VImage(im).copy(vips::VImage::option()->set("interpretation", interpretation));
}

QString findLoaderHere(const QString& path) {
    // The trailing "[]" gives vips an empty option string, so brackets inside the path stay.
    // Absolute: ImageMagick reads a leading "name:" as a coder ("msl:", "text:").
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath()) + "[]";
    const char* loader = vips_foreign_find_load(name.constData());
    if (!loader) {
        // The failed search leaves a message in the shared buffer, which would otherwise turn up
        // in a later, unrelated error.
        vips_error_clear();
        return {};
    }
    // vips returns a class name such as "VipsForeignLoadJpegFile"; openWithLoader() needs the
    // nickname, here "jpegload".
    const GType type = g_type_from_name(loader);
    const char* nick = type ? vips_nickname_find(type) : nullptr;
    return QString::fromLatin1(nick ? nick : loader);
}

QString findLoader(const QString& path, const QByteArray& head, QString* error) {
    // Cleared so that an empty result with an empty *error means no loader was found, not that the
    // search failed.
    if (error) error->clear();
    const QString own = inProcessLoader(head);
    if (!own.isEmpty()) return own;
    return findLoaderInHelper(path, error);
}

// Loaders differ in their arguments, so optional ones are looked up before they are set.
static bool hasArgument(VipsOperation* op, const char* name) {
    GParamSpec* pspec = nullptr;
    VipsArgumentClass* argClass = nullptr;
    VipsArgumentInstance* argInstance = nullptr;
    return vips_object_get_argument(VIPS_OBJECT(op), name, &pspec, &argClass, &argInstance) == 0;
}

std::optional<vips::VImage> openWithLoader(const QString& loader, const QString& path, int page,
                                           QString* error, const LoadOptions& options) {
    // Formats outside the mainstream are decoded where their faults cannot reach us.
    if (decodesInHelper(loader)) return openInHelper(loader, path, page, error, options);
    const QByteArray nick = loader.toLatin1();
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    VipsOperation* op = vips_operation_new(nick.constData());
    if (!op) {
        if (error) *error = takeVipsError(QStringLiteral("No loader for \"%1\".").arg(path));
        return std::nullopt;
    }
    // Set as a property, the name is not parsed for options, so brackets in it need no "[]" here.
    g_object_set(op, "filename", file.constData(), nullptr);
    if (hasArgument(op, "access"))
        g_object_set(op, "access", options.sequential ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM, nullptr);
    // Only JPEG's shrink is a reduction while decoding; other loaders' arguments of that name differ.
    const bool jpeg = nick.startsWith("jpegload");
    // Other values, such as 3, are ignored and the picture opens at full size.
    if (jpeg && (options.shrink == 2 || options.shrink == 4 || options.shrink == 8) &&
        hasArgument(op, "shrink"))
        g_object_set(op, "shrink", options.shrink, nullptr);
    if (hasArgument(op, "fail_on")) g_object_set(op, "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    // Page 0 needs no argument, so loaders for single images still work; a higher page with such a
    // loader is an error.
    if (page > 0) {
        if (!hasArgument(op, "page")) {
            g_object_unref(op);
            if (error) *error = QStringLiteral("\"%1\" holds a single image.").arg(path);
            return std::nullopt;
        }
        g_object_set(op, "page", page, nullptr);
    }
    // Non-zero means failure. A build that stops midway may already have set outputs, so they are
    // released before the operation itself.
    if (vips_object_build(VIPS_OBJECT(op))) {
        if (error) *error = takeVipsError(QStringLiteral("Cannot read \"%1\".").arg(path));
        vips_object_unref_outputs(VIPS_OBJECT(op));
        g_object_unref(op);
        return std::nullopt;
    }
    VipsImage* out = nullptr;
    g_object_get(op, "out", &out, nullptr); // takes a reference of its own
    // Must follow the g_object_get() above: the reference taken there keeps the image alive once
    // the operation lets go of its outputs.
    vips_object_unref_outputs(VIPS_OBJECT(op));
    g_object_unref(op);
    if (!out) {
        if (error) *error = QStringLiteral("Cannot read \"%1\".").arg(path);
        return std::nullopt;
    }
    return vips::VImage(out); // steals that reference
}

} // namespace imaging::detail
