#pragma once
// Makes thumbnails off the GUI thread. A request names an entry (its id), its file and the pixel
// side of the square the thumbnail must fit; the result echoes the request with the picture, or
// with a reason when none could be made.
//
// makeThumbnail() is a pure function of the file (any thread, never throws): the picture is
// decoded upright and reduced on load through the same decode the engine uses (imaging's upright
// decode), fitted into the square without being enlarged, and brought to sRGB for the screen.
//
// The loader runs requests on a pool of its own with a bounded number of workers. setQueue()
// replaces what waits (requests already in work are not repeated; those no longer wanted are
// dropped without a signal). For every request a worker takes up, exactly one finished() comes,
// on the GUI thread, with a picture or a reason. The destructor drops the queue and waits for the
// requests in work, without signalling them.

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVector>

#include <deque>

template <typename T> class QFutureWatcher;

struct ThumbnailRequest {
    quint64 id = 0;
    QString path;
    int side = 0; // the square's side in pixels
};

struct ThumbnailResult {
    ThumbnailRequest request;
    QImage image; // null when none could be made
    QString error;
};

ThumbnailResult makeThumbnail(const ThumbnailRequest& request);

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // workers: how many thumbnails are made side by side (at least 1).
    explicit ThumbnailLoader(int workers = defaultWorkers(), QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Half the cores, at least one and at most four: the rest stay for the window and a batch.
    static int defaultWorkers();

    // The requests to make, most wanted first; replaces the waiting ones.
    void setQueue(const QVector<ThumbnailRequest>& requests);
    // Requests waiting or in work.
    bool isBusy() const;
    bool isQueuedOrInWork(quint64 id, int side) const;

Q_SIGNALS:
    void finished(const ThumbnailResult& result);

private:
    struct Slot {
        QFutureWatcher<ThumbnailResult>* watcher = nullptr;
        bool busy = false;
        ThumbnailRequest request;
    };
    void startWaiting();

    QThreadPool pool_;
    QVector<Slot> slots_;
    std::deque<ThumbnailRequest> queue_;
};
