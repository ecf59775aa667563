#pragma once
// The live preview's picture: what the batch writes for a file and a settings snapshot, made by
// the engine's own decode and steps (engine::readSource, engine::processPicture), reduced to the
// size it is shown at with the engine's own resize (blocks averaged, then Lanczos) and brought
// into sRGB for the screen.
//
// Where every step that runs gives the same picture on a reduced copy (colour, tone and level
// steps; the resize, turn, crop and watermarks scale their pixel sizes), the steps run on a copy
// reduced to the shown size (with a crop or a watermark, on the decode at twice that or more, so
// their edges land where the batch's do); when a filter that looks at neighbours runs, they run at the
// engine's own size (with the engine's own reduced decode ahead of a shrinking resize) and the
// result is reduced after. Sizes, crop rectangles and messages are the engine's own in both
// cases (engine::FileWork::fullSize), never divided back from the reduced copy.
//
// Thread: any thread, one render at a time per PreviewRenderer (it keeps the decoded source for
// the next render). Never throws: a file that cannot be read gives a picture that says so.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vips/vips8>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace preview {

// One picture asked of the renderer: plain values, copied to the worker.
struct PreviewRequest {
    quint64 load = 0;       // which opening of the preview it belongs to
    quint64 generation = 0; // stamped by the scheduler, rising
    QString path;           // the file shown
    engine::EngineSettings settings;
    engine::FileContext context;
    bool original = false; // the OFF/ON switch: without watermark, levels and filters
    // The room the picture is shown in, inside the window (invalid: no bound). followed: the
    // window follows the picture, which gets the preview's own size (displaySize, at most 800
    // wide) within that room; otherwise the room is the canvas the user sized, which the output
    // fills. Never enlarged past the output's own size.
    QSize room;
    bool followed = true;

    // Whether both ask for the same picture (stamps aside).
    bool sameWork(const PreviewRequest& other) const;
};

struct PreviewPicture {
    quint64 load = 0;
    quint64 generation = 0;
    QString path;
    QImage image;         // sRGB at the shown size; null when the file could not be read
    QSize outputSize;     // the size of the picture the batch writes, in pixels
    double scale = 1.0;   // the working copy's size against the engine's (1: the engine's own)
    QString message;      // what the batch would leave out or refuse, or why there is no picture
    bool stopped = false; // stopped by a newer request before it was done: not to be shown
};

// The size the preview shows an output of this size at: a third of it when it is wider than
// 800 pixels, else its own; sides at least 1.
QSize displaySize(QSize output);
// The size the picture is shown at for a request's room: see PreviewRequest::room.
QSize shownSize(QSize output, QSize room, bool followed);

// Stops a render in work from another thread: stop() marks it and kills (vips_image_set_kill)
// the images its pixels are computed from, so vips ends the computation in work within a tile
// or so and the render returns a stopped picture. The renderer names those images with watch()
// (the steps' results, never a decode: a loader killed in its work stays failed) and clears their
// kill when it is done (release()), before another render reads them.
class RenderStop {
public:
    void stop();
    bool stopped() const { return stopped_; }
    void watch(const vips::VImage& image);
    void release();

private:
    std::mutex lock_;
    std::vector<vips::VImage> images_;
    std::atomic<bool> stopped_{false};
};

class PreviewRenderer {
public:
    PreviewRenderer();
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    PreviewPicture render(const PreviewRequest& request, RenderStop* stop = nullptr);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace preview
