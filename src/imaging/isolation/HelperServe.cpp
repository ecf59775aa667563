// The decoder helper's side: reads one request at a time, looks for a file's loader or opens the
// file with the loader the program chose (JPEG 2000 with openjpeg itself), answers with the
// loader, the header and, when asked, the pixels in a shared-memory file. Whatever a decoder does
// to this process, the program only sees a reply that does not come.

#include "imaging/DecodeLimits_p.h"
#include "imaging/Image.h"
#include "imaging/isolation/Isolation_p.h"
#include "imaging/isolation/Jpeg2000_p.h"
#include "imaging/isolation/Wire_p.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging::detail {

namespace {

// Under the address and thread sanitizers their shadow memory takes terabytes of address space,
// so an address-space limit would stop every helper, and their allocator holds the memory, not
// glibc's, so trimming glibc's arenas would free nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void setLimits(qint64 memory) {
    rlimit r{};
    // A crash is reported, not dumped.
    r.rlim_cur = r.rlim_max = 0;
    ::setrlimit(RLIMIT_CORE, &r);
    // The helper writes no files, only shared memory, which a file-size limit would also stop.
    if (::getrlimit(RLIMIT_FSIZE, &r) == 0) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    if (memory > 0 && !kSanitized) {
        r.rlim_cur = r.rlim_max = rlim_t(memory);
        ::setrlimit(RLIMIT_AS, &r);
    }
}

// The program ended (even by SIGKILL): its end of the socket closed. Ends the helper also while a
// decoder is busy or stuck.
void watchProgram(int socket) {
    std::thread([socket] {
        pollfd p{socket, POLLRDHUP, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileId& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

bool fileId(const QByteArray& path, FileId* id) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return false;
    *id = FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

// The last file opened for its header: its pixels are usually asked for next, and some loaders
// (SVG, PDF, ImageMagick's) parse the whole file to give a header.
struct Opened {
    QByteArray loader, path;
    int page = -1;
    FileId id;
    std::optional<vips::VImage> image;
};

// Pixels as the program takes them: uncoded.
vips::VImage uncoded(vips::VImage im) {
    if (im.coding() == VIPS_CODING_LABQ) im = im.LabQ2Lab();
    if (im.coding() == VIPS_CODING_RAD) im = im.rad2float();
    return im;
}

std::optional<vips::VImage> open(const wire::Request& r, Opened* last, QString* error) {
    FileId id;
    const bool known = fileId(r.path, &id);
    if (known && last->image && last->loader == r.loader && last->path == r.path && last->page == r.page &&
        last->id == id) {
        std::optional<vips::VImage> im = std::move(last->image);
        last->image.reset();
        return im;
    }
    last->image.reset();
    const QString path = QFile::decodeName(r.path);
    const QString loader = QString::fromLatin1(r.loader);
    std::optional<vips::VImage> im;
    if (r.reader >= 0) {
        im = extraDecode(ExtraReader(r.reader), path, r.page, QSize(r.atLeastWidth, r.atLeastHeight), error);
    } else if (loader.startsWith(QLatin1String("jp2kload"))) {
        if (r.page > 0) {
            *error = QStringLiteral("\"%1\" holds a single image.").arg(path);
            return std::nullopt;
        }
        im = openJpeg2000(path, r.mode == wire::Mode::Pixels, error);
    } else {
        LoadOptions options;
        options.sequential = r.sequential;
        options.shrink = r.shrink;
        im = openWithLoader(loader, path, r.page, error, options);
    }
    if (im) im = uncoded(*im);
    // A JPEG 2000 header image has no pixels behind it: never kept for a pixel request.
    if (im && r.mode == wire::Mode::Header && known && r.reader < 0 &&
        !loader.startsWith(QLatin1String("jp2kload"))) {
        last->loader = r.loader;
        last->path = r.path;
        last->page = r.page;
        last->id = id;
        last->image = im;
    }
    return im;
}

// The pixels in a fresh shared-memory file, or -1 with *error.
int pixelsInSharedMemory(const vips::VImage& im, quint64 bytes, QString* error) {
    const int fd = ::memfd_create("vantrell-pixels", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0) {
        *error = QStringLiteral("no memory for the pixels: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return -1;
    }
    void* addr = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (addr == MAP_FAILED) {
        *error = QStringLiteral("no memory for the pixels");
        ::close(fd);
        return -1;
    }
    VipsImage* target =
        vips_image_new_from_memory(addr, size_t(bytes), im.width(), im.height(), im.bands(), im.format());
    const bool ok = target && vips_image_write(im.get_image(), target) == 0;
    if (target) g_object_unref(target);
    ::munmap(addr, bytes);
    if (!ok) {
        *error = takeVipsError(QStringLiteral("cannot decode the image"));
        ::close(fd);
        return -1;
    }
    return fd;
}

void serve(int socket, const HelperHooks& hooks) {
    Opened last;
    for (;;) {
        QByteArray frame;
        if (wire::receiveFrame(socket, &frame, nullptr, -1) != wire::Io::Ok) return;
        wire::Request request;
        if (!wire::decodeRequest(frame, &request)) return;
        if (hooks.beforeOpen) hooks.beforeOpen(request.path, request.mode == wire::Mode::Pixels);

        wire::Reply reply;
        if (request.mode == wire::Mode::FindLoader) {
            reply.loader = findLoaderHere(QFile::decodeName(request.path)).toLatin1();
            reply.ok = true;
            vips_error_clear();
            if (!wire::sendFrame(socket, wire::encodeLoaderReply(reply))) return;
            continue;
        }
        if (request.mode == wire::Mode::ExtraHeader) {
            auto h = extraHeader(ExtraReader(request.reader), QFile::decodeName(request.path), request.page,
                                 &reply.error, &reply.fallBack);
            reply.ok = h.has_value();
            if (h) reply.extra = std::move(*h);
            if (!wire::sendFrame(socket, wire::encodeExtraHeaderReply(reply))) return;
            continue;
        }
        std::optional<vips::VImage> im;
        try {
            im = open(request, &last, &reply.error);
            if (im) {
                reply.header = wire::headerOf(im->get_image());
                reply.ok = true;
            }
        } catch (const vips::VError& e) {
            reply.error = QString::fromUtf8(e.what()).trimmed();
            im.reset();
        }
        if (!reply.ok && reply.error.isEmpty()) reply.error = kNotDecoded;
        if (!wire::sendFrame(socket, wire::encodeHeaderReply(reply))) return;
        if (reply.ok && request.mode == wire::Mode::Pixels) {
            wire::Reply pixels;
            int fd = -1;
            if (!decodableSize(im->width(), im->height())) {
                pixels.error = QStringLiteral("the image is too large (%1 x %2 pixels)")
                                   .arg(im->width())
                                   .arg(im->height());
            } else {
                pixels.bytes = reply.header.pixelBytes();
                fd = pixelsInSharedMemory(*im, pixels.bytes, &pixels.error);
                pixels.ok = fd >= 0;
            }
            im.reset();
            const bool sent = wire::sendFrame(socket, wire::encodePixelReply(pixels), fd);
            if (fd >= 0) ::close(fd);
            if (!sent) return;
        }
        im.reset();
        vips_error_clear();
        // What a large picture took goes back to the system before the next file.
        if (!kSanitized) ::malloc_trim(0);
    }
}

} // namespace

int decoderHelperMain(int argc, char** argv, const HelperHooks& hooks) {
    int socket = -1;
    qint64 memory = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--serve") == 0) socket = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--memory") == 0) memory = std::atoll(argv[i + 1]);
    }
    if (socket < 0) return 2;
    markInsideHelper();
    mallopt(M_ARENA_MAX, 2);
    setLimits(memory);
    watchProgram(socket);
    ensureVips();
    vips_cache_set_max(0);
    serve(socket, hooks);
    // Skip static destructors and leak reports of the libraries: nothing is left to save.
    ::_exit(0);
}

} // namespace imaging::detail
