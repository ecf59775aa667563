#pragma once
// The engine's picture steps: resizing, transparency removal, rotation and mirroring, levels,
// auto level and the two watermarks. encoderEngine's methods of the same names delegate here.
//
// Each step takes the settings snapshot, the file's working values and the current image, and
// returns the image that replaces it; the input is never changed. The pixels stay in the colour
// space, the colour model and the depth they are in (an RGB profile, grey, CMYK, 8 or 16 bits):
// a step changes colours only where it means to. A step that needs RGB (a watermark, levels
// that differ by channel) converts grey and CMYK through their own profile into sRGB and labels
// the result so; levels, auto level and transparency removal convert CMYK alike.
// Failure: a step that cannot run for this file (a size outside 1..32767, a missing watermark
// file, a library error) adds a readable line to FileWork::problems and returns the input as it
// was; it never throws. Thread: any thread, one FileWork per thread. The text watermark needs a
// QGuiApplication (headless runners use the "offscreen" platform).

#include "engine/EngineSettings.h"
#include "imaging/Image.h"

#include <vips/vips8>

#include <QPoint>

#include <functional>
#include <optional>

namespace engine {

// What a step's work needs of the picture: any colour model, grey or RGB, or RGB.
enum class PictureModel { Any, GreyOrRgb, Rgb };
// The working picture for a step: the input itself when its model will do, else converted
// through its own profile (see asRGB); nullopt with *error (sides outside 1..32767...).
std::optional<imaging::Image> picturePass(const imaging::Image& in, PictureModel model, QString* error);

// The target size of a resize, in pixels, before any bounds check (sides can be 0, negative or
// huge; 64-bit so nothing wraps). For units inch, mm and cm it applies the "Change" DPI choice
// to work.dpi first; a DPI of 0 or less counts as 72.
struct ScaleTarget {
    long long width = 0;
    long long height = 0;
    bool skip = false;  // Scale Down Only and the source is narrower than the target
    bool alert = false; // Scale to Fit, inch, kept aspect, portrait source: the alert sound
};
ScaleTarget scaleTarget(const EngineSettings& s, FileWork& work, int sourceWidth, int sourceHeight, int width,
                        int height, bool toFit);

// Where the watermark's top-left corner goes on a W x H image for a w x h watermark, `margin`
// pixels from the edges for the corner placements; nullopt for a placement outside 0..5
// (nothing is drawn).
std::optional<QPoint> watermarkPosition(const EngineSettings& s, int W, int H, int w, int h, int margin = 10);

// The system alert sound that Scale to Fit sounds; the application installs one (it must be
// safe to call from the engine thread). None by default.
void setAlertSound(std::function<void()> alert);

imaging::Image DoScaling(const EngineSettings& s, FileWork& work, const imaging::Image& in, int width,
                         int height);
imaging::Image DoScalingtoFit(const EngineSettings& s, FileWork& work, const imaging::Image& in, int width,
                              int height);
imaging::Image RemovePNGAlpha(const EngineSettings& s, FileWork& work, const imaging::Image& in);
imaging::Image DoRotate(const EngineSettings& s, FileWork& work, const imaging::Image& in);
imaging::Image DoHistogram(const EngineSettings& s, FileWork& work, const imaging::Image& in);
imaging::Image DoAutoLevel(const EngineSettings& s, FileWork& work, const imaging::Image& in);
imaging::Image addWaterMark(const EngineSettings& s, FileWork& work, const imaging::Image& in);
imaging::Image addWaterMarkText(const EngineSettings& s, FileWork& work, const imaging::Image& in,
                                const QString& text);

// Which watermark a file gets, the first that applies: the picture's Exif date as text (text and
// date boxes on, the picture has a date), the picture file (image box on, a file named), the
// text (text box on, a text typed; with the date box on, for a picture without a date); None: no
// watermark.
enum class WatermarkKind { None, ExifDate, Picture, Text };
WatermarkKind chosenWatermark(const EngineSettings& s, const QString& exifDate);

// The watermark the engine stamps for these settings, before it is placed: 8-bit sRGB (with
// alpha), turned by the watermark rotation, at its own size; what the watermark-position editor
// shows. nullopt when none applies or there is nothing to draw (*error empty), or when it cannot be
// made (*error says why: a missing file, an unreadable picture...).
std::optional<vips::VImage> watermarkPicture(const EngineSettings& s, const QString& exifDate,
                                             QString* error = nullptr);

} // namespace engine
