#pragma once
// The pictures the editors show, made off the GUI thread: the first selected image as the engine
// has it where the watermark is stamped and the crop cuts (decoded upright by its Orientation,
// then resized, turned and mirrored by the engine's own steps), on a copy reduced to at most
// about kShownSide pixels on its longer side and converted into sRGB for the screen; with the
// engine's full size of that picture (never worked back from the copy), what the editors read of
// the file's properties (DPI, Exif date) and, for the watermark-position editor, the watermark
// the engine would stamp with the given settings.
//
// EditorPictureJob keeps one load in work; a request made meanwhile waits, and a newer one replaces
// it, so only the newest request reports. finished is emitted on the GUI thread, once per reported
// request. Destroying the job drops a load still in work (the worker holds nothing of the job).
// GUI thread only; loadEditorPicture itself is a pure function of its request (any thread).

#include "engine/EngineSettings.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

namespace editors {

constexpr int kShownSide = 2048;

struct EditorRequest {
    QString path;
    // The settings whose resize, turn and mirror shape the picture.
    engine::EngineSettings settings;
    // False when the caller holds the picture of this path and shape already: only the watermark
    // is made, with the Exif date given here.
    bool loadPicture = true;
    QString exifDate;
    // Whether the watermark of `settings` is wanted (the engine's choice and builders).
    bool watermark = false;
};

// The engine's picture where it stamps the watermark and cuts the crop, in pixels, for a picture
// of `upright` pixels (upright in its file) at `dpi`: after the resize and the turn.
QSize shapedSize(const engine::EngineSettings& s, int dpi, QSize upright);

// Whether two settings give the picture the same size and shape (resize, turn and mirror).
bool sameShape(const engine::EngineSettings& a, const engine::EngineSettings& b);
// Whether two settings give the same watermark: the engine's choice of kind and what its builders
// read (the text, its font, size and colour, the file, the turn).
bool sameWatermark(const engine::EngineSettings& a, const engine::EngineSettings& b);

struct EditorPicture {
    QString path;
    bool pictureLoaded = false; // shown, size, dpi and exifDate hold the picture's values
    QImage shown;               // sRGB; null when the picture could not be read (error says why)
    QSize size;                 // the engine's picture: upright, resized and turned, full size
    int dpi = 72;               // the file's DPI, as the engine reads it (72 when it states none)
    QString exifDate;           // the Exif original date, as the engine's date watermark draws it
    QString error;
    QImage watermark;       // null when none applies or it could not be made
    QString watermarkError; // why it could not be made; empty when none applies
};

EditorPicture loadEditorPicture(const EditorRequest& request);

class EditorPictureJob : public QObject {
    Q_OBJECT
public:
    explicit EditorPictureJob(QObject* parent = nullptr);
    ~EditorPictureJob() override;

    void request(const EditorRequest& request);
    // A load is in work or waiting.
    bool busy() const { return running_ || pending_.has_value(); }

Q_SIGNALS:
    void finished(const editors::EditorPicture& result);

private:
    void startPending();
    void onLoaded();

    QFutureWatcher<EditorPicture> watcher_;
    std::optional<EditorRequest> pending_;
    bool running_ = false;
};

} // namespace editors
