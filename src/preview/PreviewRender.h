#pragma once
// The live preview's picture: what the batch writes for a file and a settings snapshot, made by
// the engine's own decode and steps (engine::readSource, engine::processPicture), reduced by the
// display factor (a third for an output wider than 800 pixels) and brought into sRGB for the
// screen.
//
// Where every step that runs gives the same picture on a reduced copy (colour, tone and level
// steps; the resize, turn, crop and watermarks scale their pixel sizes), the steps run on a
// decode reduced to the display scale; when a filter that looks at neighbours runs, they run at
// the engine's own size (with the engine's own reduced decode ahead of a shrinking resize) and
// the result is reduced after.
//
// Thread: any thread, one render at a time per PreviewRenderer (it keeps the decoded source for
// the next render). Never throws: a file that cannot be read gives a picture that says so.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace preview {

// One picture asked of the renderer: plain values, copied to the worker.
struct PreviewRequest {
    quint64 load = 0;       // which opening of the preview it belongs to
    quint64 generation = 0; // stamped by the scheduler, rising
    QString path;           // the file shown
    engine::EngineSettings settings;
    engine::FileContext context;
    bool original = false; // the OFF/ON switch: without watermark, levels and filters
};

struct PreviewPicture {
    quint64 load = 0;
    quint64 generation = 0;
    QString path;
    QImage image;       // sRGB at the display size; null when the file could not be read
    QSize outputSize;   // the size of the picture the batch writes, in pixels
    double scale = 1.0; // the working copy's size against the engine's (1: the engine's own)
    QString message;    // what the batch would leave out or refuse, or why there is no picture
};

// The size the preview shows an output of this size at: a third of it when it is wider than
// 800 pixels, else its own; sides at least 1.
QSize displaySize(QSize output);

class PreviewRenderer {
public:
    PreviewRenderer();
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    PreviewPicture render(const PreviewRequest& request);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace preview
