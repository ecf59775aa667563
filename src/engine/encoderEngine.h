#pragma once
// The conversion engine: one instance converts one batch on its own worker thread. It walks the
// file list from the first entry to the last (re-reading the count every pass, so entries added
// during the batch are converted too), skips entries marked converted, stops before the next file
// on a cancel, converts each file with the settings snapshot it was given before start(), marks
// the entry, copies the source's modification date when asked and moves the source to the Trash
// when asked - only after its output was written. processDone is set last on every path.
//
// Threads: the settings fields are written on the GUI thread before start() and only read
// afterwards; processDone and the failure list may be read from any thread.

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
    };

    explicit encoderEngine(FileList* files, QObject* parent = nullptr);
    ~encoderEngine() override;

    std::atomic<bool> processDone{false};

    // The thread body.
    void Event_Run();

    // From start() until the thread has finished.
    bool isAlive() const { return started_.load() && !isFinished(); }

    // Every file this run took up, in order; failed ones carry their reason.
    QVector<Outcome> outcomes() const;
    // What the end of the batch reports: the files that failed, and the converted files for
    // which something was left out (a step skipped, a source kept out of the Trash), with why.
    QVector<Outcome> failures() const;

    QString getFormat(const QString& source) const;

    // Runs on the engine thread when a file is taken up, after the cancel check (index in the
    // list). For tests and progress displays; must not block for long.
    std::function<void(int index)> onFileStarted;

Q_SIGNALS:
    void fileDone(const QString& source, const QString& output, bool ok, const QString& reason);

protected:
    void run() override;

private:
    engine::FileContext contextForFile() const;
    void afterFile(const QString& source, const engine::FileResult& r, quint64 id);
    void record(const Outcome& o);

    QPointer<FileList> files_;
    std::atomic<bool> started_{false};
    mutable QMutex mutex_;
    QVector<Outcome> outcomes_;
};
