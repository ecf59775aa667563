/*
 * One table describes the controls, and the window is made from it in two passes: the constructor
 * creates a child widget for each entry and names it after the entry, then reset() finds each
 * child by that name and gives it its default. Tests reach the controls the same way, by name and
 * type through get(). A new control therefore needs one more table entry and, as long as its kind
 * is known, no other change. The table is shared and read-only, while the values live in the
 * widgets of each window.
 */
#pragma once
// A stand-in for the settings window in batch-control tests: every control the batch start and
// the presets read, under its name, of its kind, with its range, rows and default. Built from one
// table, so a test can set any control by name and compare against the defaults.

#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace batchtest {

// An aggregate, so an entry may stop early and leave the rest at the defaults given here:
// {"encodeWidth", 't'} is a text field that starts empty. The pointers refer to string literals
// and are never freed.
struct FakeControl {
    const char* name;
    // Has to be one of the five letters, because the constructor creates a widget for those alone
    // and then names it through the pointer.
    char kind; // c check, s slider, p popup, t text, k colour
    // Used for sliders only; the other kinds pass 0, 0 to get to the fields that follow.
    int min = 0, max = 0;
    // For a popup this is the row's index and not its text: WatermarkTextFontSize has "12", which
    // counted from 0 is the row "96", while the row "12" has index 3. Colours do not use it.
    const char* defaultValue = ""; // check "1"/"0", slider/popup index as text, text as is
    const char* rows = "";         // popup rows separated by "|"
};

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. As the function is inline, all files that include this header share one list.
inline const QList<FakeControl>& fakeControls() {
    // Names must be unique, since the lookup by name stops at the first match, and a popup's
    // default must lie within its rows.
    static const QList<FakeControl> controls = {
        {"encodeFormat", 'p', 0, 0, "0", "Same as original|JPEG|PNG|TIFF|GIF|BMP|TGA|JPEG2000|PICT|PSD|PDF"},
        {"encoderQuality", 's', 0, 100, "80"},
        {"encodePDFSeperated", 'c', 0, 0, "0"},
        {"encodeResolution", 'p', 0, 0, "0", "Same as original|Scale|Crop|Scale to Fit"},
        {"encodeUnit", 'p', 0, 0, "0", "Pixels|Percentage|Inch|mm|cm"},
        {"encodeWidth", 't'},
        {"encodeHeight", 't'},
        {"encodeHeightFixed", 'c', 0, 0, "0"},
        {"encodeScaleProportioneel", 'c', 0, 0, "1"},
        {"encodeOnlyScaleDownwards", 'c', 0, 0, "0"},
        {"encodeCropPosX", 't', 0, 0, "0"},
        {"encodeCropPosY", 't', 0, 0, "0"},
        {"encodeCropWidth", 't', 0, 0, "100"},
        {"encodeCropHeight", 't', 0, 0, "100"},
        {"encodedpi", 'p', 0, 0, "0", "Same as original|Change"},
        {"encodeNewDPI", 't', 0, 0, "72"},
        {"encodeRotate", 'p', 0, 0, "0",
         "Same as original|90° Clockwise|180° Clockwise|270° Clockwise|Free Rotate"},
        {"encodeRotateAngle", 't', 0, 0, "30"},
        {"encodeHorizontalMirror", 'c', 0, 0, "0"},
        {"encodeVerticalMirror", 'c', 0, 0, "0"},
        {"encodeEXIF", 'c', 0, 0, "1"},
        {"encoderemoveEXIF", 'c', 0, 0, "0"},
        {"encoderemoveGPS", 'c', 0, 0, "0"},
        {"encoderemoveGIF", 'c', 0, 0, "0"},
        {"encoderemoveIPTC", 'c', 0, 0, "0"},
        {"encoderemoveDNG", 'c', 0, 0, "0"},
        {"encoderemoveTIFF", 'c', 0, 0, "0"},
        {"encodereChangeDate", 'c', 0, 0, "0"},
        {"encodeAutoLevel", 'c', 0, 0, "0"},
        {"encodeRemoveTransparency", 'c', 0, 0, "0"},
        {"encodeBrightness", 's', 0, 200, "100"},
        {"encoderContrast", 's', 0, 200, "100"},
        {"encodeSaturation", 's', 0, 200, "100"},
        {"encodeExposureAdjust", 's', 0, 500, "0"},
        {"encodeGammaAdjust", 's', 0, 150, "75"},
        {"encodeHUEAdjust", 's', 0, 600, "0"},
        {"encodeHighLightLevel", 's', 0, 100, "0"},
        {"encodeHighLightRadius", 's', 0, 100, "0"},
        {"encodeVibranceLevel", 's', 0, 100, "0"},
        {"encodeUnsharpenIntensity", 's', 0, 100, "0"},
        {"encodeNoisereductionNoiselevel", 's', 0, 100, "0"},
        {"encodeNoisereductionSharpness", 's', 0, 100, "0"},
        {"encodeSharpenLuninance", 's', 0, 300, "0"},
        {"encodeBlurLevel", 's', 0, 100, "0"},
        {"encodePosterizeLevel", 's', 0, 48, "0"},
        {"encodeEdgesLevel", 's', 0, 10000, "0"},
        {"encodeSepiaTonesLevel", 's', 0, 100, "0"},
        {"encodeInvertColors", 'c', 0, 0, "0"},
        {"encodeComicFX", 'c', 0, 0, "0"},
        {"encodeLineOverlayEnable", 'c', 0, 0, "0"},
        {"encodeLineOverlayNoiseLevel", 's', 0, 100, "7"},
        {"encodeLineOverlaySharpness", 's', 0, 100, "71"},
        {"encodeLineOverlayThreshold", 's', 0, 100, "10"},
        {"encodeLineOverlayContrast", 's', 0, 100, "50"},
        {"encodeLineOverlayEdgeIntensity", 's', 0, 100, "100"},
        {"encodePhotoEffect", 'p', 0, 0, "0",
         "Disabled|Instant|Fade|Chrome|Mono|Noir|Process|Tonal|Transfer"},
        {"encodeImageWatermark", 'c', 0, 0, "0"},
        {"encodeTextWatermark", 'c', 0, 0, "0"},
        {"VideoWaterMarkFile", 't'},
        {"WatermarkTXT", 't'},
        {"encodeaddWatermarkDate", 'c', 0, 0, "0"},
        {"encoderWatermarktransparency", 's', 0, 100, "50"},
        {"WatermarkTextFont", 'p', 0, 0, "0", "System|DejaVu Sans|DejaVu Serif"},
        {"WatermarkTextFontSize", 'p', 0, 0, "12",
         "9|10|11|12|13|14|18|24|36|48|64|72|96|112|124|136|144|288"},
        {"WatermarkTextFontColor", 'k'},
        {"VideoWatermarkPos", 'p', 0, 0, "1", "Custom|Top Left|Top Right|Center|Bottom Left|Bottom Right"},
        {"WatermarkPosLeft", 't', 0, 0, "0"},
        {"WatermarkPosTop", 't', 0, 0, "0"},
        {"VideoWatermarkRotate", 'p', 0, 0, "0",
         "Same as original|90° Clockwise|180° Clockwise|270° Clockwise"},
        {"tbInputFrom", 't', 0, 0, "0"},
        {"tbInputTo", 't', 0, 0, "255"},
        {"tbOutPutFrom", 't', 0, 0, "0"},
        {"tbOutputTo", 't', 0, 0, "255"},
    };
    return controls;
}

// The window with every control at its default.
class FakeSettingsWindow : public QWidget {
public:
    // The order matters: a widget is created, given its range or rows, then named, and only when
    // all of them exist does reset() look them up and set their values. Each widget has the window
    // as its parent, which deletes it.
    FakeSettingsWindow() {
        setObjectName("SettingsWindow");
        for (const FakeControl& c : fakeControls()) {
            QWidget* w = nullptr;
            switch (c.kind) {
            case 'c':
                w = new HUDCheckbox(this);
                break;
            case 's': {
                auto* s = new HUDSlider(this);
                // The range is set once, here; reset() later sets only the value, which has to fit
                // between the two, as 75 does in 0 to 150 for encodeGammaAdjust.
                s->setMinimum(c.min);
                s->setMaximum(c.max);
                w = s;
                break;
            }
            case 'p': {
                auto* p = new HUDPopupMenu(this);
                // The rows go in before reset() chooses one by index. They are read as UTF-8
                // because some contain a degree sign; "Same as original|Change" becomes two rows,
                // 0 and 1.
                p->AddRows(QString::fromUtf8(c.rows).split('|'));
                w = p;
                break;
            }
            case 't':
                w = new HUDTextField(this);
                break;
            case 'k':
                // A colour has no widget class of its own here: a plain QWidget carries it in the
                // dynamic property FillColor, which is read and set with property() and
                // setProperty().
                w = new QWidget(this);
                w->setProperty("FillColor", QColor(Qt::white));
                break;
            }
            w->setObjectName(c.name);
        }
        reset();
    }

    // Gives null when no child has that name or when the child is of another type, so asking for a
    // slider under a checkbox's name finds nothing. The caller must use the class that belongs to
    // the entry's kind.
    template <typename T> T* get(const char* name) const { return findChild<T*>(name); }

    // Puts every control back to its default, whatever was set before, so one window can serve
    // several cases. Ranges and popup rows are left as the constructor made them.
    void reset() {
        for (const FakeControl& c : fakeControls()) {
            const QString v = QString::fromUtf8(c.defaultValue);
            switch (c.kind) {
            case 'c':
                // Only "1" ticks the box; any other text clears it.
                get<HUDCheckbox>(c.name)->setValue(v == "1");
                break;
            case 's':
                get<HUDSlider>(c.name)->setValue(v.toInt());
                break;
            case 'p':
                get<HUDPopupMenu>(c.name)->setListIndex(v.toInt());
                break;
            case 't':
                // Fields without a default in the table are emptied here.
                get<HUDTextField>(c.name)->setText(v);
                break;
            case 'k':
                // White is written out both here and in the constructor, as the table holds no
                // colour, so the two have to be changed together.
                findChild<QWidget*>(c.name)->setProperty("FillColor", QColor(Qt::white));
                break;
            }
        }
    }
};

} // namespace batchtest
