#pragma once
// The conversion engine: one instance converts one batch on its own worker thread. It converts
// exactly the entries the file list holds as its run starts, by their ids, in list order (an
// entry added during the batch waits for the next one), skips entries marked converted, stops
// before the next file on a cancel, converts each file with the settings snapshot it was given
// before start(), marks the entry, copies the source's modification date when asked and moves
// the source to the Trash when asked - only after its output was written. processDone is set
// last on every path.
//
// Files are converted side by side by a pool of workers (jobCount). The engine thread stays the
// one owner of the batch: it walks the list, names and claims each output before a worker
// writes it, marks and counts files as they finish, adds the combined document's pages in batch
// order, and ends the run only when every worker has finished. A cancel starts no new file and
// stops the files in work (within a step of their conversion, vips' computations killed): a
// stopped file writes nothing under its name, keeps its source and its state, and counts as
// neither converted nor failed. For the combined document that holds for every page not yet in
// it: the cancel is looked for between pages and stops the page being drawn; the document keeps
// the pages it had.
//
// Progress (GlobalProperties): ProgressText and progresstext2 name the oldest file still being
// converted and its output; fototeller counts the files converted (marked), filesFinished the
// files done with, converted or failed (the sheet's bar).
//
// Threads: the settings fields (jobCount and the hooks too) are written on the GUI thread before
// start() and only read afterwards; processDone and the failure list may be read from any thread.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

class FileList;

class encoderEngine : public QThread, public engine::EngineSettings {
    Q_OBJECT
public:
    struct Outcome {
        QString source;
        QString output; // set when ok
        QString reason; // set when failed
        bool ok = false;
        bool cancelled = false; // stopped by a cancel before it was finished: not ok, not failed
    };

    explicit encoderEngine(FileList* files, QObject* parent = nullptr);
    ~encoderEngine() override;

    std::atomic<bool> processDone{false};

    // The thread body.
    void Event_Run();

    // From start() until the thread has finished.
    bool isAlive() const { return started_.load() && !isFinished(); }

    // The batch's engine, GlobalProperties::encoder: true from its start until its thread has
    // finished (not merely until isConverting clears): while true no second engine may start and
    // no file-list entry may be removed.
    static bool batchAlive();
    // Cancels the batch, if one runs, and returns once its thread has ended: the files in work are
    // stopped. For the program's end, before the state and libraries the engine uses go.
    static void endBatch();

    // Every file this run took up, in order; failed ones carry their reason, stopped ones are
    // marked cancelled.
    QVector<Outcome> outcomes() const;
    // What the end of the batch reports: the files that failed, and the converted files for
    // which something was left out (a step skipped, a source kept out of the Trash), with why.
    // Files stopped by a cancel are not among them.
    QVector<Outcome> failures() const;
    // How many files the run took up and did not stop: converted or failed.
    int finishedCount() const;

    QString getFormat(const QString& source) const;

    // How many files are converted side by side: 0, the default, means one per core; 1 converts
    // one file at a time.
    int jobCount = 0;
    static int defaultJobCount();
    int effectiveJobCount() const;

    // Runs on the engine thread when a file is taken up, after the cancel check (index in the
    // list as the run started). For tests and progress displays; must not block for long.
    std::function<void(int index)> onFileStarted;
    // Runs on a worker thread as the conversion of a file begins (index in the list), and as it
    // has ended, before the engine thread hears of it. For tests.
    std::function<void(int index)> onWorkerStarted;
    std::function<void(int index)> onWorkerFinished;
    // Runs on the engine thread just before a page made of the file at index goes into the
    // combined document. For tests.
    std::function<void(int index)> onPageDrawing;

    // The app-wide values a file's conversion reads, as they stand now (levels, date, flags,
    // output folder); taken once per file. Also what the live preview renders with.
    static engine::FileContext contextForFile();

Q_SIGNALS:
    void fileDone(const QString& source, const QString& output, bool ok, const QString& reason);

protected:
    void run() override;

private:
    struct Run;
    struct Task;
    void walk(Run& run, const QVector<quint64>& ids);
    void takeUp(Run& run, const QString& source, quint64 id, int index);
    void work(Task& task) const;
    // Handles finished files; then waits for more while more than maxInWork are in work. A
    // cancel seen meanwhile stops the files in work.
    void collect(Run& run, int maxInWork);
    void stopFilesInWork(Run& run);
    void finish(Run& run, Task& task);
    // The oldest file still being converted, for the progress lines.
    void showFileInWork(const Run& run);
    void closeDocument(Run& run);
    void afterFile(const QString& source, const engine::FileResult& r, quint64 id, int seq);
    void record(const Outcome& o, int seq);

    QPointer<FileList> files_;
    std::atomic<bool> started_{false};
    mutable QMutex mutex_;
    QVector<Outcome> outcomes_; // in batch order
    QVector<int> outcomeSeq_;   // the order in which each was taken up
};
