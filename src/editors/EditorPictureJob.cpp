/*
 * Builds an editor's picture and watermark on a worker thread and hands the result back through a
 * signal. EditorPictureJob keeps the newest waiting request in pending_ and runs loadEditorPicture
 * on a small pool. That function calls loadPicture first, because makeWatermark needs the Exif
 * date it finds, and returns errors as text in the EditorPicture. The pixels come from a reduced
 * copy, while the reported size is computed separately by shapedSize from the file's own
 * dimensions.
 */
#include "editors/EditorPictureJob.h"

#include "engine/ConvertSteps.h"
#include "engine/PictureSteps.h"
#include "engine/TextValue.h"
#include "imaging/ImageSource.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/OpSupport.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/Turn.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace editors {

using platform::Val;

namespace {

QThreadPool& editorPool() {
    // Built on first use. With two threads, a slow load for one editor does not hold up the other.
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setMaxThreadCount(2); // one per editor
        return &p;
    }();
    return *pool;
}

// The resize's target for an upright picture of `upright`, as the engine's step takes it; the
// upright size itself when the step keeps it (no resize, a skip, a size out of bounds).
QSize resizedSize(const engine::EngineSettings& s, const engine::FileWork& work, QSize upright) {
    // Only modes 1 and 3 resize; the two differ in the last argument given to scaleTarget.
    if (s.encodeResolution != 1 && s.encodeResolution != 3) return upright;
    engine::FileWork probe = work; // the step itself settles the DPI
    const engine::ScaleTarget t = engine::scaleTarget(
        s, probe, upright.width(), upright.height(), engine::whole(Val(s.encoderencodeWidth)),
        engine::whole(Val(s.encoderencodeHeight)), s.encodeResolution == 3);
    using imaging::ops::sideInRange;
    // The range check must come before the casts to int below.
    if (t.skip || !sideInRange(t.width) || !sideInRange(t.height)) return upright;
    return QSize(int(t.width), int(t.height));
}

// How far the working copy is reduced: the picture the resize ends with gets about kShownSide
// pixels on its longer side.
double workingScale(QSize resized) {
    // A picture resized to 3000 x 2000 gives 2048 / 3000, about 0.683. Smaller ones give 1.0, so
    // the copy is never enlarged, and an empty size causes no division by 0.
    const double longer = std::max(resized.width(), resized.height());
    return longer > kShownSide ? kShownSide / longer : 1.0;
}

} // namespace

// Applies the resize first and the turn second, since the turn works on the resized sides: 3000 x
// 2000 with encodeRotate 1 becomes 2000 x 3000. Values other than 1, 3 and 4 leave the sides as
// they are.
QSize shapedSize(const engine::EngineSettings& s, int dpi, QSize upright) {
    if (upright.isEmpty()) return {};
    engine::FileWork work;
    work.dpi = dpi;
    QSize size = resizedSize(s, work, upright);
    switch (s.encodeRotate) {
    case 1:
    case 3:
        size.transpose();
        break;
    case 4: {
        // A turn whose frame would be out of bounds is skipped by the engine.
        const QSize frame = imaging::rotatedFrameSize(size, Val(s.encodeRotateAngle));
        if (imaging::ops::sideInRange(frame.width()) && imaging::ops::sideInRange(frame.height())) size = frame;
        break;
    }
    default:
        break;
    }
    return size;
}

namespace {

// pictureLoaded is set near the end, so an early return or an exception leaves it false and the
// caller can tell that error applies.
void loadPicture(const EditorRequest& r, EditorPicture& out) {
    if (r.path.isEmpty()) {
        out.error = QStringLiteral("no image is selected");
        return;
    }
    const engine::EngineSettings& s = r.settings;
    imaging::ImageSource src(r.path);
    if (!src.isValid()) {
        out.error = src.error().isEmpty() ? QStringLiteral("cannot read the image") : src.error();
        return;
    }
    engine::FileWork work;
    engine::readWorkingValues(src.propertiesAtIndex(0), work);
    // Saved before work goes through the engine's steps, because the resize settles the DPI in it;
    // shapedSize has to start from the file's own value.
    const int fileDpi = work.dpi;
    const QSize upright = imaging::uprightPixelSize(src.propertiesAtIndex(0));
    // Based on the size after the resize, not the file's size, and set before readSource, which
    // receives it in work.
    work.scale = workingScale(resizedSize(s, work, upright));
    work.alertAllowed = false;
    platform::DictionaryRef props;
    imaging::Image decoded;
    if (!engine::readSource(s, s.encodeResolution, s.encoderencodeWidth, s.encoderencodeHeight, src, work,
                            &props, &decoded, &out.error))
        return;
    // The engine's own steps up to the watermark and the crop, on the reduced copy.
    const imaging::Image shaped = engine::processPicture(s, engine::FileContext(), work, decoded, props,
                                                         engine::PictureStepsRun::BeforeCrop);
    QImage shown = imaging::screenImage(shaped, &out.error);
    if (shown.isNull()) return;
    out.shown = shown;
    // From the file's size by the steps' own rules, never from the reduced copy's sides.
    out.size = shapedSize(s, fileDpi, upright);
    out.dpi = fileDpi;
    out.exifDate = engine::exifDateOriginal(props);
    out.pictureLoaded = true;
    out.error.clear();
}

// A null result with an empty error means that no watermark applies; with a text it could not be
// made. Both leave out.watermark null.
void makeWatermark(const engine::EngineSettings& s, EditorPicture& out) {
    QString error;
    auto wm = engine::watermarkPicture(s, out.exifDate, &error);
    if (!wm) {
        out.watermarkError = error;
        return;
    }
    QImage picture = imaging::qImageFromVips(*wm, &error);
    if (picture.isNull()) {
        out.watermarkError = error;
        return;
    }
    out.watermark = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// A setting that starts to affect the resize, turn or mirror must join this key, or a picture made
// with the old value passes as current.
bool sameShape(const engine::EngineSettings& a, const engine::EngineSettings& b) {
    auto key = [](const engine::EngineSettings& s) {
        return std::tuple(s.encodeResolution, s.encodeUnit, s.encoderencodeWidth, s.encoderencodeHeight,
                          s.encodeScaleProportioneel, s.encodeHeightFixed, s.encodeOnlyScaleDownwards,
                          s.encodedpi, s.encodeNewDPI, s.encodeRotate, s.encodeRotateAngle,
                          s.encodeHorizontalMirror, s.encodeVerticalMirror);
    };
    return key(a) == key(b);
}

bool sameWatermark(const engine::EngineSettings& a, const engine::EngineSettings& b) {
    auto key = [](const engine::EngineSettings& s) {
        // tie holds references into a and b, which outlive the comparison, so no strings are
        // copied.
        return std::tie(s.encodeTextWatermark, s.encodeaddWatermarkDate, s.encodeImageWatermark,
                        s.EncodeVideoWaterMarkFile, s.WatermarkTXT, s.encodeWatermarkTextFont,
                        s.encodeWatermarkTextFontSize, s.WatermarkTextFontColor, s.encodeWatermarkRotate);
    };
    return key(a) == key(b);
}

EditorPicture loadEditorPicture(const EditorRequest& request) {
    EditorPicture out;
    out.path = request.path;
    out.exifDate = request.exifDate;
    // An exception that escaped would be kept in the future and thrown again by result() in
    // onLoaded, on the GUI thread; here it becomes text.
    try {
        if (request.loadPicture) {
            loadPicture(request, out);
            if (!out.pictureLoaded) return out;
        }
        if (request.watermark) makeWatermark(request.settings, out);
    } catch (const std::exception& e) {
        if (out.pictureLoaded)
            out.watermarkError = QString::fromUtf8(e.what());
        else
            out.error = QString::fromUtf8(e.what());
    }
    return out;
}

EditorPictureJob::EditorPictureJob(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<EditorPicture>::finished, this, &EditorPictureJob::onLoaded);
}

EditorPictureJob::~EditorPictureJob() {
    // The watcher does not wait for a running load when destroyed, and with the connection cut no
    // result reaches a half-destroyed job.
    watcher_.disconnect(this);
}

// If B and then C arrive while A is loading, C overwrites B; when A ends, onLoaded drops its
// result and starts C, so only C is reported.
void EditorPictureJob::request(const EditorRequest& request) {
    pending_ = request;
    if (!running_) startPending();
}

void EditorPictureJob::startPending() {
    // pending_ must hold a request here. The copy goes into the lambda by value, so the worker
    // needs nothing from this object.
    const EditorRequest r = *pending_;
    pending_.reset();
    running_ = true;
    watcher_.setFuture(QtConcurrent::run(&editorPool(), [r] { return loadEditorPicture(r); }));
}

void EditorPictureJob::onLoaded() {
    // Cleared before the signal, so a slot that calls request() from finished starts its load at
    // once instead of leaving it waiting.
    running_ = false;
    if (pending_) {
        startPending(); // a newer request replaces this result
        return;
    }
    Q_EMIT finished(watcher_.result());
}

} // namespace editors
