// The program's side of the decoder helper: a small pool of helper processes, one request at a
// time each, with a deadline on every reply. A helper that dies or misses its deadline is killed
// and reaped, the file fails with a reason, and the next request starts a fresh helper.

#include "imaging/DecoderIsolation.h"
#include "imaging/FileSniff_p.h"
#include "imaging/isolation/Isolation_p.h"
#include "imaging/isolation/Wire_p.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Sends each decode, header read or loader search as one request over a socket pair and turns the
// reply into a vips image, an ExtraHeader or a loader name. The public functions build a
// wire::Request and pass it to exchange, which borrows a helper from the Pool, waits for the reply
// frames and either gives the helper back or reaps it. Pixels arrive as a descriptor that is
// mapped and handed to vips, at once for sequential opens, on first read otherwise. Settings sit
// behind one mutex with a generation number, and every change raises it, so helpers and remembered
// timeouts from older settings stop matching.
extern char** environ;

namespace imaging {

namespace detail {

namespace {

// One flag per process, false in the program; once markInsideHelper has set it, nothing clears it
// again.
bool& insideHelper() {
    static bool inside = false;
    return inside;
}

} // namespace

// Has to run before the helper decodes anything: from then on decodesInHelper answers false and
// findLoaderInHelper searches in place, so a helper does not start helpers of its own.
void markInsideHelper() {
    insideHelper() = true;
}

bool extraReadersInHelper() {
    return !insideHelper();
}

// False means the caller decodes in this process. The list is matched by prefix, so one entry
// covers every loader name that begins with it, and a loader not on the list goes to a helper.
bool decodesInHelper(const QString& loader) {
    if (insideHelper() || loader.isEmpty()) return false;
    // The mainstream decoders stay in the process: they are the most used and most fuzzed, and a
    // round trip would cost every photo time.
    for (const char* own : detail::kInProcessLoaders)
        if (loader.startsWith(QLatin1String(own))) return false;
    return true;
}

namespace {

// generation goes up with every change of limits or helper path. A Helper carries the number it
// was started under, as its memory limit and program were fixed at that moment.
struct Settings {
    DecoderLimits limits;
    QString helper;
    quint64 generation = 0;
};

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}
Settings& settings() {
    static Settings s;
    return s;
}

// Returns a copy, so one exchange works with the same limits, path and generation from start to
// end even if a setter runs meanwhile.
Settings currentSettings() {
    std::lock_guard lock(settingsMutex());
    return settings();
}

// A configured limit wins; otherwise half the physical memory, but at least 2 GiB. With 16 GiB the
// helper gets 8 GiB; with 3 GiB, or when sysconf gives no answer, it gets 2 GiB.
qint64 memoryLimit(const DecoderLimits& l) {
    if (l.memoryBytes > 0) return l.memoryBytes;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 half = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 2 : 0;
    return std::max<qint64>(half, qint64(2) << 30);
}

// Without a configured count, one helper per hardware thread within 1..16: 8 threads give 8
// helpers, 64 give 16.
int processLimit(const DecoderLimits& l) {
    if (l.processes > 0) return l.processes;
    return std::clamp(QThread::idealThreadCount(), 1, 16);
}

QString helperBeside() {
    char buf[PATH_MAX];
    // readlink does not terminate the string, so one byte of the buffer is held back for the zero
    // written below.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = '\0';
    return QFileInfo(QFile::decodeName(buf)).absolutePath() + QStringLiteral("/vantrell-decoder");
}

// The configured path is taken as it is, without a check, so a wrong one shows up as a spawn
// error. Next comes an executable beside the program, then the path set at build time if there is
// one.
QString resolveHelper(const QString& configured) {
    if (!configured.isEmpty()) return configured;
    const QString beside = helperBeside();
    if (!beside.isEmpty() && QFileInfo(beside).isExecutable()) return beside;
#ifdef VANTRELL_DECODER_PATH
    return QStringLiteral(VANTRELL_DECODER_PATH);
#else
    return beside;
#endif
}

QString signalText(int sig) {
    const char* s = ::strsignal(sig);
    return s ? QString::fromLocal8Bit(s) : QStringLiteral("signal %1").arg(sig);
}

// One child process and the program's end of its socket. Whoever holds the unique_ptr has the
// helper to itself, which is what keeps requests and replies in step on the stream.
struct Helper {
    pid_t pid = -1;
    int socket = -1;
    quint64 generation = 0;

    // Why it ended, once reaped: "crashed: Segmentation fault", ...
    QString reap(bool kill) {
        // Closed and set to -1 first, so the destructor does not close the same descriptor number
        // again after it may have been reused.
        if (socket >= 0) ::close(socket);
        socket = -1;
        if (pid <= 0) return {};
        // A helper that has already died keeps its own exit status until waitpid collects it, so
        // this signal does not hide a crash: a segmentation fault is still reported as one.
        if (kill) ::kill(pid, SIGKILL);
        int status = 0;
        pid_t r;
        // A signal handled by this thread can interrupt the wait; giving up then would leave a
        // zombie and lose the reason.
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        pid = -1;
        if (r < 0) return QStringLiteral("stopped");
        if (WIFSIGNALED(status)) return QStringLiteral("crashed: ") + signalText(WTERMSIG(status));
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            return QStringLiteral("stopped with status %1").arg(WEXITSTATUS(status));
        return QStringLiteral("stopped");
    }
    // An idle helper left at the program's end ends by itself: its socket closes with the program.
    ~Helper() {
        if (socket >= 0) ::close(socket);
    }
};

// Returns a running helper, or null with the reason in error. Success only means the process was
// started: a helper that ends right afterwards is noticed by exchange when it sends or receives.
std::unique_ptr<Helper> spawnHelper(const QString& program, qint64 memory, quint64 generation,
                                    QString* error) {
    int sv[2];
    // Close-on-exec on both ends keeps them out of other child processes. A copy held elsewhere
    // would keep the connection open after this side closes it, and an idle helper would not see
    // the end of its stream.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // The helper finds its end as descriptor 3; dup2 onto itself would keep close-on-exec set.
    int childEnd = sv[1];
    if (childEnd == 3) {
        // Moves the end to a free descriptor of 10 or above, so the dup2 onto 3 is a real copy,
        // and a copy made by dup2 has close-on-exec cleared.
        childEnd = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
        ::close(sv[1]);
    }
    // Both byte arrays must live until posix_spawn returns, because argv points into them.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray memoryArg = QByteArray::number(memory);
    char* argv[] = {const_cast<char*>(path.constData()),
                    const_cast<char*>("--serve"),
                    const_cast<char*>("3"),
                    const_cast<char*>("--memory"),
                    const_cast<char*>(memoryArg.constData()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Its standard output is not ours: the runner's lines there are read by scripts.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A child inherits the signal mask of the thread that starts it, and ignored signals stay
    // ignored across exec. Both are reset, so the helper behaves the same whichever thread asks
    // for it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(childEnd);
    // posix_spawn returns its error code instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        ::close(sv[0]);
        *error = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return nullptr;
    }
    auto h = std::make_unique<Helper>();
    h->pid = pid;
    h->socket = sv[0];
    h->generation = generation;
    return h;
}

// running_ counts all places taken: helpers idle, in use and being started. Each successful
// acquire must be followed by exactly one giveBack, or by a reap and one done; a missed one would
// take a place away for good and could leave later callers waiting forever.
class Pool {
public:
    // A helper for one request: an idle one, a new one, or (all busy) the next one freed.
    std::unique_ptr<Helper> acquire(const Settings& s, QString* error) {
        std::unique_lock lock(m_);
        for (;;) {
            // The most recently returned helper is taken first. One from another generation is
            // reaped and its place freed, and the search goes on, so a settings change also
            // reaches helpers that were busy when it was made.
            while (!idle_.empty()) {
                std::unique_ptr<Helper> h = std::move(idle_.back());
                idle_.pop_back();
                if (h->generation == s.generation) return h;
                h->reap(true); // made under other settings
                --running_;
            }
            if (running_ < processLimit(s.limits)) break;
            // Woken by giveBack, done or dropIdle. The loop then looks again from the top, as
            // another thread may have taken the helper or the place first.
            cv_.wait(lock);
        }
        // The place is taken before the lock is released, so two threads cannot both start the
        // last permitted helper. The start itself runs unlocked, and others can return helpers
        // meanwhile.
        ++running_;
        lock.unlock();
        auto h = spawnHelper(resolveHelper(s.helper), memoryLimit(s.limits), s.generation, error);
        // spawnHelper failed, so the place reserved above is given up again.
        if (!h) done();
        return h;
    }
    // Only for a helper whose replies were read completely; a leftover frame would be taken for
    // the answer to the next request. running_ stays as it is, since an idle helper still holds
    // its place.
    void giveBack(std::unique_ptr<Helper> h) {
        std::lock_guard lock(m_);
        idle_.push_back(std::move(h));
        cv_.notify_one();
    }
    // A helper that was reaped (or never started) frees its place.
    void done() {
        std::lock_guard lock(m_);
        --running_;
        cv_.notify_one();
    }
    // Takes the idle helpers out under the lock and reaps them outside it, so waiting for
    // processes to end does not hold up other requests. Helpers in use are left alone.
    void dropIdle() {
        std::vector<std::unique_ptr<Helper>> old;
        {
            std::lock_guard lock(m_);
            old.swap(idle_);
            running_ -= int(old.size());
            // Several places may come free at once, so every waiter is woken and not just one.
            cv_.notify_all();
        }
        for (auto& h : old)
            h->reap(true);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Helper>> idle_;
    int running_ = 0;
};

Pool& pool() {
    static Pool* p = new Pool; // outlives every thread that may still decode at exit
    return *p;
}

// Owns one mmap. addr starts as MAP_FAILED, so a mapping that was never made or did not succeed is
// not unmapped.
struct Mapping {
    void* addr = MAP_FAILED;
    size_t size = 0;
    ~Mapping() {
        if (addr != MAP_FAILED) ::munmap(addr, size);
    }
};

// The outcome of one request. When ok is false, error holds the reason, possibly empty, and
// callers then put kNotDecoded in its place. Which other members are filled depends on the
// request's mode; pixels is set only by a successful Pixels request.
struct Exchange {
    bool ok = false;
    QString error;
    wire::Header header;
    std::unique_ptr<Mapping> pixels;
    ExtraHeader extra;
    bool fallBack = false;
    QByteArray loader;
    bool timedOut = false; // the helper missed its deadline and was stopped
};

// why continues the sentence after "its decoder", so it has to start with a verb: "stopped" gives
// "(its decoder stopped)".
QString contained(const QString& why) {
    return kNotDecoded + QStringLiteral(" (its decoder ") + why + QLatin1Char(')');
}

qint64 pixelDeadline(const DecoderLimits& l, const wire::Header& h) {
    // Rounds up to whole megapixels, so a tiny image still gets one share of extra time: 100 x 100
    // counts as 1 and 4000 x 3001, which is 12,003,000 pixels, as 13. The 64-bit cast keeps the
    // product from overflowing int.
    const qint64 megapixels = (qint64(h.width) * h.height + 999999) / 1000000;
    return l.pixelsMs + megapixels * l.pixelsMsPerMegapixel;
}

// Runs one request from acquire to giveBack or reap. Every mode gets a first reply frame; a Pixels
// request whose first reply is ok gets a second one with the descriptor. An error the helper
// reports itself leaves it usable, while a broken or late frame ends it.
Exchange exchange(const wire::Request& request) {
    const Settings s = currentSettings();
    Exchange x;
    std::unique_ptr<Helper> h;
    const QByteArray frame = wire::encodeRequest(request);
    // A helper that died while idle fails the send: that is not this file's doing, so one more
    // helper gets the request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        h = pool().acquire(s, &error);
        if (!h) {
            x.error = contained(QStringLiteral("cannot be started: ") + error);
            return x;
        }
        if (wire::sendFrame(h->socket, frame)) break;
        h->reap(true);
        h.reset();
        pool().done();
    }
    if (!h) {
        x.error = contained(QStringLiteral("cannot be started"));
        return x;
    }
    // For use only while h is held. It reaps the helper, frees its place and moves x out, so the
    // caller has to return the result at once. The limit is shown in seconds rounded up: 2500 ms
    // reads as 3 s.
    const auto fail = [&](wire::Io io, qint64 limitMs) {
        const bool late = io == wire::Io::TimedOut;
        const QString why = h->reap(true);
        pool().done();
        x.timedOut = late;
        x.error = late ? contained(QStringLiteral("did not finish within %1 s").arg((limitMs + 999) / 1000))
                       : contained(why.isEmpty() ? QStringLiteral("stopped") : why);
        return std::move(x);
    };

    QByteArray payload;
    wire::Io io = wire::receiveFrame(h->socket, &payload, nullptr, wire::nowMs() + s.limits.headerMs);
    wire::Reply reply;
    bool decoded = io == wire::Io::Ok;
    if (decoded && request.mode == wire::Mode::ExtraHeader)
        decoded = wire::decodeExtraHeaderReply(payload, &reply);
    else if (decoded && request.mode == wire::Mode::FindLoader)
        decoded = wire::decodeLoaderReply(payload, &reply);
    else if (decoded)
        decoded = wire::decodeHeaderReply(payload, &reply);
    // A frame that arrived but does not parse counts as a failed exchange, so the helper is ended
    // instead of going back to the pool.
    if (io == wire::Io::Ok && !decoded) io = wire::Io::Failed;
    if (io != wire::Io::Ok) return fail(io, s.limits.headerMs);
    // The exchange is complete here for the other modes, and for a file the helper refused; no
    // second frame follows, so the helper can be reused.
    if (!reply.ok || request.mode != wire::Mode::Pixels) {
        pool().giveBack(std::move(h));
        x.ok = reply.ok;
        x.error = reply.error;
        x.header = std::move(reply.header);
        x.extra = std::move(reply.extra);
        x.fallBack = reply.fallBack;
        x.loader = std::move(reply.loader);
        return x;
    }
    x.header = std::move(reply.header);

    // The second deadline starts afresh after the header and grows with the image size the header
    // announced.
    const qint64 limit = pixelDeadline(s.limits, x.header);
    int fd = -1;
    io = wire::receiveFrame(h->socket, &payload, &fd, wire::nowMs() + limit);
    wire::Reply pixels;
    if (io == wire::Io::Ok && !wire::decodePixelReply(payload, &pixels)) io = wire::Io::Failed;
    if (io == wire::Io::Ok && pixels.ok && (fd < 0 || pixels.bytes < x.header.pixelBytes()))
        io = wire::Io::Failed;
    if (io != wire::Io::Ok) {
        // A descriptor can arrive even with a reply that is then rejected, and it belongs to this
        // process from that point, so each way out closes it.
        if (fd >= 0) ::close(fd);
        return fail(io, limit);
    }
    // The helper is free as soon as the descriptor is here; mapping and reading the pixels no
    // longer involve it.
    pool().giveBack(std::move(h));
    if (!pixels.ok) {
        if (fd >= 0) ::close(fd);
        x.error = pixels.error;
        return x;
    }
    auto map = std::make_unique<Mapping>();
    map->size = size_t(pixels.bytes);
    // Private: a step that draws in place writes its own copy of a page, never the helper's.
    map->addr = ::mmap(nullptr, map->size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map->addr == MAP_FAILED) {
        x.error = contained(QStringLiteral("handed back pixels that cannot be read"));
        return x;
    }
    x.ok = true;
    x.pixels = std::move(map);
    return x;
}

void releaseMapping(VipsImage*, gpointer data) {
    delete static_cast<Mapping*>(data);
}

// The helper's pixels as a vips image in memory, with the header's fields.
VipsImage* memoryImage(const wire::Header& h, std::unique_ptr<Mapping> pixels) {
    VipsImage* im = vips_image_new_from_memory(pixels->addr, pixels->size, h.width, h.height, h.bands,
                                               VipsBandFormat(h.format));
    if (!im) return nullptr;
    // vips_image_new_from_memory knows only size, bands and format, so interpretation, resolution
    // and offsets are copied from the header by hand.
    im->Type = VipsInterpretation(h.interpretation);
    im->Xres = h.xres;
    im->Yres = h.yres;
    im->Xoffset = h.xoffset;
    im->Yoffset = h.yoffset;
    wire::applyFields(im, h);
    // vips reads the mapped memory in place without copying, so the mapping must live as long as
    // the image. Ownership passes to the signal handler only here; on the early return above the
    // unique_ptr still unmaps it.
    g_signal_connect(im, "postclose", G_CALLBACK(releaseMapping), pixels.release());
    return im;
}

// A header image whose pixels come from a helper the first time they are read.
struct LazyPixels {
    wire::Request request;
    wire::Header header;
    std::mutex m;
    bool tried = false;
    VipsImage* pixels = nullptr;
    QString error;

    ~LazyPixels() {
        if (pixels) g_object_unref(pixels);
    }
    // Makes the exchange once and keeps its outcome, good or bad. Threads that arrive during it
    // wait on the mutex and then share the same image or the same error. The pointer returned
    // stays owned by this object.
    VipsImage* fetch() {
        std::lock_guard lock(m);
        if (!tried) {
            tried = true;
            Exchange x = exchange(request);
            if (!x.ok) {
                error = x.error.isEmpty() ? kNotDecoded : x.error;
            } else if (!x.header.sameLayout(header)) {
                // The lazy image has already been announced with the first header's layout, so
                // pixels of another layout cannot be served under it.
                error = QStringLiteral("the file changed while it was read");
            } else {
                pixels = memoryImage(x.header, std::move(x.pixels));
                if (!pixels) error = kNotDecoded;
            }
        }
        return pixels;
    }
};

// A failed fetch is reported by the generate function: vips 8.14 drops a start function's
// failure when it writes into memory, and the image would come out black.
void* lazyStart(VipsImage*, void* a, void*) {
    auto* lazy = static_cast<LazyPixels*>(a);
    VipsImage* pixels = lazy->fetch();
    // Returning a itself marks a failed fetch: it is not null, so vips goes on to lazyGenerate,
    // and it cannot be mistaken for a region.
    return pixels ? static_cast<void*>(vips_region_new(pixels)) : a;
}

int lazyGenerate(VipsRegion* out, void* seq, void* a, void*, gboolean*) {
    auto* lazy = static_cast<LazyPixels*>(a);
    if (seq == a) {
        vips_error("vantrell", "%s", lazy->error.toUtf8().constData());
        return -1;
    }
    auto* in = static_cast<VipsRegion*>(seq);
    if (vips_region_prepare(in, &out->valid)) return -1;
    // Points the output region at the input region's memory instead of copying the pixels.
    return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

int lazyStop(void* seq, void* a, void*) {
    // After a failed fetch seq is the LazyPixels object, which is not a GObject and is freed by
    // releaseLazy.
    if (seq != a) g_object_unref(static_cast<VipsRegion*>(seq));
    return 0;
}

void releaseLazy(VipsImage*, gpointer data) {
    delete static_cast<LazyPixels*>(data);
}

VipsImage* lazyImage(const wire::Header& h, wire::Request request) {
    VipsImage* im = vips_image_new();
    vips_image_init_fields(im, h.width, h.height, h.bands, VipsBandFormat(h.format), VIPS_CODING_NONE,
                           VipsInterpretation(h.interpretation), h.xres, h.yres);
    im->Xoffset = h.xoffset;
    im->Yoffset = h.yoffset;
    wire::applyFields(im, h);
    if (vips_image_pipelinev(im, VIPS_DEMAND_STYLE_THINSTRIP, nullptr)) {
        g_object_unref(im);
        return nullptr;
    }
    auto* lazy = new LazyPixels;
    // The caller's request asked for the header only; without this change the later fetch would
    // bring no pixels.
    request.mode = wire::Mode::Pixels;
    lazy->request = std::move(request);
    lazy->header = h;
    // Connected before vips_image_generate, so that dropping the image on failure below frees lazy
    // as well.
    g_signal_connect(im, "postclose", G_CALLBACK(releaseLazy), lazy);
    if (vips_image_generate(im, lazyStart, lazyGenerate, lazyStop, lazy, nullptr)) {
        g_object_unref(im);
        return nullptr;
    }
    return im;
}

} // namespace

// A sequential open fetches the pixels now, so decoding errors are reported here. Any other open
// reads only the header, and a failure in the pixels appears later, when vips first asks for them.
std::optional<vips::VImage> openInHelper(const QString& loader, const QString& path, int page, QString* error,
                                         const LoadOptions& options) {
    const auto fail = [&](const QString& text) -> std::optional<vips::VImage> {
        if (error) *error = text;
        return std::nullopt;
    };
    wire::Request request;
    request.mode = options.sequential ? wire::Mode::Pixels : wire::Mode::Header;
    request.page = page;
    request.sequential = options.sequential;
    request.shrink = options.shrink;
    request.loader = loader.toLatin1();
    // Made absolute because the helper is another process and should not depend on a relative path
    // being resolved there.
    request.path = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    Exchange x = exchange(request);
    if (!x.ok) return fail(x.error.isEmpty() ? kNotDecoded : x.error);
    VipsImage* im = request.mode == wire::Mode::Pixels ? memoryImage(x.header, std::move(x.pixels))
                                                       : lazyImage(x.header, request);
    if (!im) return fail(takeVipsError(kNotDecoded));
    return vips::VImage(im); // steals the reference
}

namespace {

// A file as it is on disk: a search that ran out of time is not tried again on the same file.
// The change time too: a program may set the modification time back, never that one.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// Follows symbolic links, as stat does, so the stamp is that of the target file. Times are joined
// into nanoseconds: 5 s and 20 ns become 5000000020.
bool stampOf(const QByteArray& path, FileStamp* stamp) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return false;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    *stamp = FileStamp{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

// Files whose loader search the helper had to stop, with the reason, under the settings of then.
class TimedOutSearches {
public:
    // An entry counts only if both the stamp and the generation agree, so an edited file or a
    // changed time limit leads to a new search.
    std::optional<QString> find(const QByteArray& path, const FileStamp& stamp, quint64 generation) {
        std::lock_guard lock(m_);
        const auto it = files_.find(path);
        if (it == files_.end() || it->second.generation != generation || !(it->second.stamp == stamp))
            return std::nullopt;
        return it->second.error;
    }
    void add(const QByteArray& path, const FileStamp& stamp, quint64 generation, const QString& error) {
        std::lock_guard lock(m_);
        if (files_.size() >= kMax) files_.clear(); // a bound, not a cache policy: such files are rare
        files_[path] = Entry{stamp, generation, error};
    }

private:
    static constexpr size_t kMax = 1024;
    struct Entry {
        FileStamp stamp;
        quint64 generation = 0;
        QString error;
    };
    std::mutex m_;
    std::map<QByteArray, Entry> files_;
};

TimedOutSearches& timedOutSearches() {
    static TimedOutSearches* t = new TimedOutSearches; // as the pool: used by threads still ending at exit
    return *t;
}

} // namespace

QString findLoaderInHelper(const QString& path, QString* error) {
    if (insideHelper()) return findLoaderHere(path);
    wire::Request request;
    request.mode = wire::Mode::FindLoader;
    request.path = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // Generation and stamp are both taken before the search. If the settings or the file change
    // while it runs, the entry is stored under the old values and will not match later.
    const quint64 generation = currentSettings().generation;
    FileStamp stamp;
    const bool stamped = stampOf(request.path, &stamp);
    if (stamped) {
        if (auto known = timedOutSearches().find(request.path, stamp, generation)) {
            if (error) *error = *known;
            return {};
        }
    }
    Exchange x = exchange(request);
    if (!x.ok) {
        const QString why = x.error.isEmpty() ? kNotDecoded : x.error;
        // Only timeouts are remembered, since repeating one costs the full deadline again. After a
        // crash or an ordinary refusal the next call searches anew.
        if (x.timedOut && stamped) timedOutSearches().add(request.path, stamp, generation, why);
        if (error) *error = why;
        return {};
    }
    const QString loader = QString::fromLatin1(x.loader);
    // The loaders that decode in this process are named by its own sniff only: a file it did not
    // take (whatever vips' tests say of it) is none of theirs.
    if (!decodesInHelper(loader)) return {};
    return loader;
}

namespace {

wire::Request extraRequest(wire::Mode mode, ExtraReader reader, const QString& path, int index,
                           QSize atLeast) {
    wire::Request r;
    r.mode = mode;
    r.page = index;
    r.sequential = true;
    r.reader = int(reader);
    // -1 stands for no minimum size, which is what extraHeaderInHelper sends by passing an invalid
    // QSize.
    r.atLeastWidth = atLeast.isValid() ? atLeast.width() : -1;
    r.atLeastHeight = atLeast.isValid() ? atLeast.height() : -1;
    r.path = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return r;
}

} // namespace

std::optional<ExtraHeader> extraHeaderInHelper(ExtraReader reader, const QString& path, int index,
                                               QString* error, bool* fallBack) {
    Exchange x = exchange(extraRequest(wire::Mode::ExtraHeader, reader, path, index, {}));
    // Set on success and on failure alike, so a caller can read it even when no header comes back.
    if (fallBack) *fallBack = x.fallBack;
    if (!x.ok) {
        if (error) *error = x.error.isEmpty() ? kNotDecoded : x.error;
        return std::nullopt;
    }
    return std::move(x.extra);
}

std::optional<vips::VImage> extraDecodeInHelper(ExtraReader reader, const QString& path, int index,
                                                QSize atLeast, QString* error) {
    Exchange x = exchange(extraRequest(wire::Mode::Pixels, reader, path, index, atLeast));
    VipsImage* im = x.ok ? memoryImage(x.header, std::move(x.pixels)) : nullptr;
    if (!im) {
        // With x.ok set, the exchange went well and vips refused the memory image, so the reason
        // is in vips' error buffer; otherwise it is in x.error.
        if (error) *error = x.ok ? takeVipsError(kNotDecoded) : x.error.isEmpty() ? kNotDecoded : x.error;
        return std::nullopt;
    }
    return vips::VImage(im);
}

} // namespace detail

DecoderLimits decoderLimits() {
    std::lock_guard lock(detail::settingsMutex());
    return detail::settings().limits;
}

void setDecoderLimits(const DecoderLimits& limits) {
    {
        std::lock_guard lock(detail::settingsMutex());
        detail::settings().limits = limits;
        ++detail::settings().generation;
    }
    // Runs after the settings lock is released and the generation is raised. Helpers busy at this
    // moment finish under the old limits and are reaped when acquire next picks them up.
    detail::pool().dropIdle();
}

void setDecoderHelper(const QString& path) {
    {
        std::lock_guard lock(detail::settingsMutex());
        detail::settings().helper = path;
        ++detail::settings().generation;
    }
    detail::pool().dropIdle();
}

QString decoderHelper() {
    return detail::resolveHelper(detail::currentSettings().helper);
}

// Ends idle helpers only; one that is working finishes its request and returns to the pool. A
// later request starts new helpers as needed.
void stopDecoderHelpers() {
    detail::pool().dropIdle();
}

} // namespace imaging
