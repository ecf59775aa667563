#include "engine/encoderEngine.h"

#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/CombinedPdf.h"
#include "engine/ConvertSteps.h"
#include "engine/OutputNaming.h"
#include "engine/StopToken.h"
#include "engine/WorkerPool.h"
#include "imaging/Image.h"
#include "platform/Trash.h"

#include <QFileInfo>

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

using namespace engine;

namespace {

// The most workers a batch runs, whatever is asked: far beyond any core count, and each holds a
// picture.
constexpr int kMaxJobs = 256;

// How often the engine thread looks for a cancel while it waits for its workers: a stop reaches
// the files in work this soon.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

// vips gives every pipeline a pool of its own threads, one per core. With several files in work
// the cores are shared out instead, so the machine runs about one thread per core, not the
// square of it; one file at a time keeps vips' own setting.
class VipsThreadsPerFile {
public:
    explicit VipsThreadsPerFile(int filesSideBySide) : before_(vips_concurrency_get()) {
        if (filesSideBySide > 1) vips_concurrency_set(std::max(1, before_ / filesSideBySide));
    }
    ~VipsThreadsPerFile() { vips_concurrency_set(before_); }
    VipsThreadsPerFile(const VipsThreadsPerFile&) = delete;
    VipsThreadsPerFile& operator=(const VipsThreadsPerFile&) = delete;

private:
    int before_;
};

// While the engine thread draws a page into the combined document it cannot look for a Stop:
// this looks for it meanwhile (and once at once) and stops the page, so vips leaves the
// computation of its pixels.
class StopWhileDrawing {
public:
    explicit StopWhileDrawing(StopToken& token) : token_(token) {
        if (GlobalProperties::cancelProcess)
            token_.stop();
        else
            watcher_ = std::thread([this] { watch(); });
    }
    ~StopWhileDrawing() {
        if (!watcher_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        watcher_.join();
    }
    StopWhileDrawing(const StopWhileDrawing&) = delete;
    StopWhileDrawing& operator=(const StopWhileDrawing&) = delete;

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (GlobalProperties::cancelProcess) {
                token_.stop();
                return;
            }
            wake_.wait_for(lock, kCancelPoll);
        }
    }

    StopToken& token_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watcher_;
};

} // namespace

// One file taken up by the run, and what came of it.
struct encoderEngine::Task {
    int seq = 0;   // the order in which the run took files up
    int index = 0; // the list index
    quint64 id = 0;
    QString source;
    FileContext ctx;
    OutputFormat format;
    FileResult result; // the own-file path; output is named before the work
    PdfPage page;      // the combined document's path
    std::shared_ptr<StopToken> stop = std::make_shared<StopToken>();
};

// A file whose worker has not come back yet.
struct InWork {
    QString source;
    QString output; // empty for a page of the combined document
    std::shared_ptr<StopToken> stop;
};

// What one run holds. The pool is declared last, so it is joined first: no worker outlives the
// queue it reports to.
struct encoderEngine::Run {
    explicit Run(int jobs) : pool(jobs) {}
    OutputNameClaims claims;
    CombinedPdf pdf;
    QVector<quint64> pageIds; // entries marked for a page of the document, until it is written
    int nextSeq = 0;
    int inWork = 0;                // taken up and not finished (pages waiting for their turn count)
    int revealSeq = INT_MAX;       // the earliest file in batch order with its own output
    std::deque<int> pageOrder;     // the document's files not yet added, in batch order
    std::map<int, Task> pagesDone; // pages made before an earlier one
    std::map<int, InWork> working; // by seq: the first is the oldest file in work
    bool stopping = false;         // the files in work have been stopped
    std::mutex mutex;
    std::condition_variable finishedOne;
    std::deque<Task> finished; // from the workers, not yet handled
    WorkerPool pool;
};

encoderEngine::encoderEngine(FileList* files, QObject* parent) : QThread(parent), files_(files) {}

encoderEngine::~encoderEngine() {
    wait();
}

// isRunning() holds from the moment start() returns; the engine's own flag only once its thread
// has begun to run, which may be later.
bool encoderEngine::batchAlive() {
    const auto& e = GlobalProperties::encoder;
    return e && (e->isRunning() || e->isAlive());
}

void encoderEngine::endBatch() {
    if (!GlobalProperties::encoder) return;
    GlobalProperties::cancelProcess = true;
    GlobalProperties::encoder->wait();
}

void encoderEngine::run() {
    started_ = true;
    Event_Run();
}

int encoderEngine::defaultJobCount() {
    return std::clamp(QThread::idealThreadCount(), 1, kMaxJobs);
}

int encoderEngine::effectiveJobCount() const {
    return jobCount > 0 ? std::min(jobCount, kMaxJobs) : defaultJobCount();
}

QString encoderEngine::getFormat(const QString& source) const {
    return engine::getFormat(encodeFormat, source);
}

FileContext encoderEngine::contextForFile() {
    FileContext ctx;
    ctx.outputFolder = GlobalProperties::outputFolder();
    ctx.histrogramIniDone = GlobalProperties::histrogramIniDone.load();
    ctx.levels = GlobalProperties::levels();
    ctx.dateValue = GlobalProperties::dateValue();
    ctx.IsOSLion = GlobalProperties::IsOSLion.load();
    ctx.IsOSMavericks = GlobalProperties::IsOSMavericks.load();
    return ctx;
}

void encoderEngine::record(const Outcome& o, int seq) {
    {
        QMutexLocker lock(&mutex_);
        // Files finish in any order; the list keeps the order they were taken up in.
        const auto at = std::upper_bound(outcomeSeq_.begin(), outcomeSeq_.end(), seq) - outcomeSeq_.begin();
        outcomeSeq_.insert(at, seq);
        outcomes_.insert(at, o);
    }
    Q_EMIT fileDone(o.source, o.output, o.ok, o.reason);
}

QVector<encoderEngine::Outcome> encoderEngine::outcomes() const {
    QMutexLocker lock(&mutex_);
    return outcomes_;
}

QVector<encoderEngine::Outcome> encoderEngine::failures() const {
    QVector<Outcome> out;
    for (const Outcome& o : outcomes())
        if (!o.cancelled && (!o.ok || !o.reason.isEmpty())) out.push_back(o);
    return out;
}

int encoderEngine::finishedCount() const {
    const QVector<Outcome> all = outcomes();
    return int(std::count_if(all.begin(), all.end(), [](const Outcome& o) { return !o.cancelled; }));
}

namespace {

// The source goes only when its output is really there and is another, non-empty file.
bool safeToTrash(const QString& source, const QString& output) {
    const QFileInfo out(output);
    return out.exists() && out.isFile() && out.size() > 0 && !isSameFile(source, output);
}

void keepDates(const QString& source, const QString& output) {
    // Linux cannot set a creation (birth) time: the modification time is what is kept.
    const QDateTime modified = platform::FileRef(source).modificationDate();
    if (modified.isValid()) platform::FileRef(output).setModificationDate(modified);
}

void moveSourceToTrash(const QString& source, const QString& output, QString* problem) {
    if (!safeToTrash(source, output)) {
        *problem = QStringLiteral("the source was kept: its output is missing or empty");
        return;
    }
    QString err;
    if (!platform::moveToTrash(platform::FileRef(source), &err))
        *problem = QStringLiteral("could not move the source to the Trash: ") + err;
}

} // namespace

void encoderEngine::afterFile(const QString& source, const FileResult& r, quint64 id, int seq) {
    Outcome o{source, r.ok ? r.output : QString(), r.reason, r.ok, r.cancelled};
    if (r.cancelled) {
        // Stopped: nothing was written, the entry and its source stay as they were.
        record(o, seq);
        return;
    }
    ++GlobalProperties::filesFinished;
    if (!r.ok) {
        // A failed file keeps its state and its source: it is listed, never marked or trashed.
        record(o, seq);
        return;
    }
    ++GlobalProperties::fototeller;
    if (files_) files_->setSubtitle(id, FileList::readyMark());
    if (GlobalProperties::PrefKeepOriginalData) keepDates(source, r.output);
    if (PrefMovetotrash) {
        QString problem;
        moveSourceToTrash(source, r.output, &problem);
        if (!problem.isEmpty()) o.reason = problem;
    }
    if (!r.problems.isEmpty())
        o.reason = (o.reason.isEmpty() ? QString() : o.reason + "; ") + r.problems.join("; ");
    record(o, seq);
}

// Engine thread. The output is named and claimed here, before any worker writes, so names
// follow batch order whatever order files finish in.
void encoderEngine::takeUp(Run& run, const QString& source, quint64 id, int index) {
    Task task;
    task.seq = run.nextSeq++;
    task.index = index;
    task.id = id;
    task.source = source;
    task.ctx = contextForFile();
    task.format = lookupFormat(getFormat(source), encodePDFSeperated);
    ++run.inWork;
    if (task.format.combinedPdf) {
        run.pageOrder.push_back(task.seq);
    } else {
        const NamingResult named =
            CreateOutputFile(*this, task.ctx.outputFolder, source, task.format.extension, &run.claims);
        if (named.path.isEmpty()) {
            task.result.reason = named.error;
            finish(run, task);
            return;
        }
        task.result.output = named.path;
    }
    run.working[task.seq] = {source, task.result.output, task.stop};
    showFileInWork(run);
    run.pool.submit([this, &run, task = std::move(task)]() mutable {
        work(task);
        {
            std::lock_guard lock(run.mutex);
            run.finished.push_back(std::move(task));
        }
        run.finishedOne.notify_one();
    });
}

// A worker thread: the file's own conversion, sharing nothing with other files but the
// read-only settings.
void encoderEngine::work(Task& task) const {
    FileResult& result = task.format.combinedPdf ? task.page.result : task.result;
    try {
        if (onWorkerStarted) onWorkerStarted(task.index);
        // A Stop asked before this file got going stops it here, not at the engine's next look.
        if (GlobalProperties::cancelProcess) task.stop->stop();
        if (task.format.combinedPdf)
            task.page = makePdfPage(*this, task.ctx, task.source, task.stop.get());
        else
            task.result =
                convertToNamedFile(*this, task.ctx, task.source, task.result.output, task.format.extension,
                                   task.format.typeIdentifier, task.stop.get());
    } catch (const std::exception& e) {
        result.ok = false;
        result.reason = QStringLiteral("unexpected error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        result.ok = false;
        result.reason = QStringLiteral("unexpected error");
    }
    if (onWorkerFinished) onWorkerFinished(task.index);
}

void encoderEngine::collect(Run& run, int maxInWork) {
    for (;;) {
        if (GlobalProperties::cancelProcess && !run.stopping) stopFilesInWork(run);
        std::deque<Task> done;
        {
            std::unique_lock lock(run.mutex);
            if (run.finished.empty() && run.inWork <= maxInWork) return;
            // Woken by a finished file, or now and then to look for a cancel.
            if (!run.finishedOne.wait_for(lock, kCancelPoll, [&] { return !run.finished.empty(); })) continue;
            done.swap(run.finished);
        }
        for (Task& t : done)
            finish(run, t);
        showFileInWork(run);
    }
}

// Engine thread. Every file whose worker has not come back is stopped: each leaves at its next
// step, or at once where vips computes its picture.
void encoderEngine::stopFilesInWork(Run& run) {
    run.stopping = true;
    for (const auto& [seq, w] : run.working)
        w.stop->stop();
}

void encoderEngine::showFileInWork(const Run& run) {
    if (run.working.empty()) return; // the last file's lines stay until the sheet goes
    const InWork& oldest = run.working.begin()->second;
    GlobalProperties::setProgressText(oldest.source);
    GlobalProperties::setProgresstext2(oldest.output.isEmpty() ? run.pdf.documentPath() : oldest.output);
}

// Engine thread: a file's after-work, as files finish; the document's pages in batch order.
void encoderEngine::finish(Run& run, Task& task) {
    run.working.erase(task.seq);
    if (!task.format.combinedPdf) {
        const FileResult& r = task.result;
        // The first output in batch order is the one revealed, whichever finished first.
        if (r.ok && task.seq < run.revealSeq) {
            run.revealSeq = task.seq;
            GlobalProperties::setOpeninFinderFile(r.output);
        }
        afterFile(task.source, r, task.id, task.seq);
        --run.inWork;
        return;
    }
    run.pagesDone.emplace(task.seq, std::move(task));
    while (!run.pageOrder.empty()) {
        const auto next = run.pagesDone.find(run.pageOrder.front());
        if (next == run.pagesDone.end()) break;
        Task page = std::move(next->second);
        run.pagesDone.erase(next);
        run.pageOrder.pop_front();
        // A Stop is looked for between pages: a page not in the document when it comes stays
        // out of it, however far its pixels got.
        if (GlobalProperties::cancelProcess && !run.stopping) stopFilesInWork(run);
        FileResult r;
        if (!page.page.result.ok) {
            r = page.page.result; // failed, or stopped, while it was made
        } else if (run.stopping) {
            r = stoppedResult(QString());
        } else {
            if (onPageDrawing) onPageDrawing(page.index);
            page.stop->hold(page.page.image);
            {
                const StopWhileDrawing watch(*page.stop);
                r = run.pdf.addPage(*this, page.ctx.outputFolder, page.source, page.page, &run.claims);
            }
            page.stop->release();
            // Stopped while it was drawn: the page did not get into the document (one that did
            // is complete, and counts).
            if (!r.ok && page.stop->stopped()) r = stoppedResult(QString());
        }
        page.page.image = {}; // the pixels are in the document now, or not wanted
        if (r.ok) {
            // The document is written when it closes: the source's after-file work that needs
            // the output (Trash) waits for that.
            ++GlobalProperties::filesFinished;
            ++GlobalProperties::fototeller;
            if (files_) files_->setSubtitle(page.id, FileList::readyMark());
            run.pageIds << page.id;
            record({page.source, r.output, r.problems.join("; "), true}, page.seq);
        } else {
            afterFile(page.source, r, page.id, page.seq);
        }
        --run.inWork;
    }
}

void encoderEngine::closeDocument(Run& run) {
    CombinedPdf& pdf = run.pdf;
    const QString pdfError = pdf.close();
    if (!pdfError.isEmpty() && files_) {
        // The document was not written: its pages' entries are not converted after all.
        for (quint64 id : run.pageIds)
            files_->setSubtitle(id, QString());
        GlobalProperties::fototeller -= run.pageIds.size();
    }
    // The document takes its first source's date before any source goes to the Trash.
    if (GlobalProperties::PrefKeepOriginalData && pdfError.isEmpty() && !pdf.pages().isEmpty())
        keepDates(pdf.pages().first(), pdf.documentPath());
    if (pdf.pages().isEmpty()) return;
    QMutexLocker lock(&mutex_);
    for (Outcome& o : outcomes_) {
        if (!o.ok || !pdf.pages().contains(o.source)) continue;
        if (!pdfError.isEmpty()) {
            o.ok = false;
            o.reason = pdfError;
            continue;
        }
        if (PrefMovetotrash) {
            QString problem;
            moveSourceToTrash(o.source, pdf.documentPath(), &problem);
            if (!problem.isEmpty()) o.reason = problem;
        }
    }
}

// The entries the run started with, in their order, one pass per entry: the next file is looked
// at only once a worker is free for it. Each is read again by its id when its turn comes (a mark
// set meanwhile counts; an entry no longer listed is passed over).
void encoderEngine::walk(Run& run, const QVector<quint64>& ids) {
    QString inWork;
    try {
        for (int index = 0; index < ids.size(); ++index) {
            if (!files_) break;
            collect(run, run.pool.size() - 1);
            const auto entry = files_->byId(ids[index]);
            if (!entry) continue;
            if (FileList::isReady(entry->subtitle)) continue;
            if (GlobalProperties::cancelProcess) break;
            inWork = entry->path;
            if (onFileStarted) onFileStarted(index);
            takeUp(run, entry->path, entry->id, index);
            inWork.clear();
        }
    } catch (const std::exception& e) {
        record({inWork, {}, QStringLiteral("unexpected error: ") + QString::fromUtf8(e.what()), false},
               run.nextSeq);
    } catch (...) {
        record({inWork, {}, QStringLiteral("unexpected error"), false}, run.nextSeq);
    }
}

void encoderEngine::Event_Run() {
    imaging::ensureVips();
    processDone = false;
    GlobalProperties::setOpeninFinderFile({});
    GlobalProperties::fototeller = 0;
    GlobalProperties::filesFinished = 0;
    DestinationFolderName = cleanFolderName(DestinationFolderName);

    // The batch is the entries listed now: its count, progress and Trash step cover these, and
    // an entry added while it runs is left for the next batch. No more workers than files to
    // convert.
    QVector<quint64> ids;
    QStringList sources;
    if (files_) {
        const QVector<FileList::Entry> listed = files_->entries();
        ids.reserve(listed.size());
        for (const FileList::Entry& e : listed) {
            ids << e.id;
            if (!FileList::isReady(e.subtitle)) sources << e.path;
        }
    }
    const int jobs = std::min(effectiveJobCount(), std::max(1, int(sources.size())));
    const VipsThreadsPerFile vipsThreads(jobs);
    try {
        Run run(jobs);
        // No output of the batch may take the place of one of its sources.
        run.claims.reserveSources(sources);
        walk(run, ids);
        // The files in work finish, whatever ended the walk.
        collect(run, 0);
        closeDocument(run);
    } catch (const std::exception& e) {
        record({{}, {}, QStringLiteral("unexpected error: ") + QString::fromUtf8(e.what()), false}, INT_MAX);
    } catch (...) {
        record({{}, {}, QStringLiteral("unexpected error"), false}, INT_MAX);
    }
    vips_thread_shutdown();
    processDone = true;
}
