/*
 * Lays out the watermark controls and keeps their enabled state, dimming and previews in step with
 * the choices made. The handlers read the current values back from the window's controls, so the
 * page itself holds no state. Each kind box first sets the controls of its own kind and then calls
 * sharedWatermarkControls(), which has the last word on the group that both kinds use. The kind
 * boxes refresh only the live preview, while the date box, colour, font, size, placement, opacity
 * and rotation go through watermarkRefresh() and reach the position editor too.
 */
#include "settings/WatermarkPage.h"

#include "core/Translations.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "settings/AdjustRows.h"
#include "settings/Dimming.h"
#include "settings/PageDialogs.h"
#include "settings/Rectangle.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QFontDatabase>
#include <QLabel>

namespace settings {

namespace {

// Opacity of a control drawn as not applying. It is separate from the enabled state: a dimmed
// control can still take input.
constexpr double kDimmed = 0.7;

Place watermark(int left, int top, int width, int height) {
    return onPage("PagePanel2", 2, left, top, width, height);
}

// Changes only how the named controls are drawn; enable() decides whether they take input. The
// names are the ones given in addControls().
void alpha(const SettingsWindow& w, std::initializer_list<const char*> names, double a) {
    for (const char* name : names)
        setAlpha(w.findControl(QString::fromLatin1(name)), a);
}

// A name that finds no control is skipped.
void enable(const SettingsWindow& w, std::initializer_list<const char*> names, bool on) {
    for (const char* name : names)
        if (QWidget* c = w.findControl(QString::fromLatin1(name))) c->setEnabled(on);
}

} // namespace

void WatermarkPage::addControls(ControlTable& t) {
    using P = WatermarkPage;
    // The backgrounds of the position, text and file fields, made before the fields.
    background(t, "HUDBackground13", watermark(322, 431, 52, 19));
    // The numbers repeat those of the field on top: WatermarkPosLeft also sits at 187, 431 with 51
    // x 19. Moving a field means moving its background as well.
    background(t, "HUDBackground12", watermark(187, 431, 51, 19));
    background(t, "HUDBackground3", watermark(187, 235, 191, 21));
    background(t, "HUDBackground4", watermark(187, 138, 191, 20));

    heading(t, "Label27", watermark(9, 70, 81, 17), Translations::_Watermark());
    line(t, "HUDLine11", watermark(90, 74, 290, 13));

    // Image watermark.
    checkbox(t, "encodeImageWatermark", watermark(42, 99, 338, 23), Translations::_AddImageWatermark(), false)
        .bind(onAction(this, &P::encodeImageWatermark_Action));
    button(t, "ButtonWM", watermark(90, 138, 85, 20), "Load").bind(onAction(this, &P::ButtonWM_Action));
    // The path cannot be typed in: the field is read-only and ButtonWM_Action() writes the chosen
    // file into it.
    field(t, "VideoWaterMarkFile", watermark(187, 138, 191, 20), QString(), QString())
        .values([](HUDTextField& f) {
            f.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            f.setReadOnly(true);
        });

    // Text watermark.
    checkbox(t, "encodeTextWatermark", watermark(42, 181, 336, 23), Translations::_AddTextWatermark(), false)
        .bind(onAction(this, &P::encodeTextWatermark_Action));
    checkbox(t, "encodeaddWatermarkDate", watermark(90, 210, 301, 23), "Print EXIF date as text", false)
        .bind(onAction(this, &P::encodeaddWatermarkDate_Action));
    valueLabel(t, "Label25", watermark(9, 234, 166, 22), Translations::_Text());
    field(t, "WatermarkTXT", watermark(187, 235, 191, 20), "Vantrell Watermark", QString())
        .values([](HUDTextField& f) { f.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); });
    valueLabel(t, "Label26", watermark(20, 260, 155, 22), Translations::_Font());
    // Starts without rows; opened() adds the font names.
    popup(t, "WatermarkTextFont", watermark(187, 263, 91, 18), {})
        .bind(onChange(this, &P::WatermarkTextFont_Change));
    valueLabel(t, "Label34", watermark(9, 287, 166, 22), Translations::_FontSize());
    // The rows count from 0, so index 12 is the thirteenth size, 96. Adding or removing a size
    // before it means changing the index too.
    popup(t, "WatermarkTextFontSize", watermark(187, 290, 91, 18),
          {"9", "10", "11", "12", "13", "14", "18", "24", "36", "48", "64", "72", "96", "112", "124", "136",
           "144", "288"})
        .values([](HUDPopupMenu& p) { p.setListIndex(12); }) // "96"
        .bind(onChange(this, &P::WatermarkTextFontSize_Change));
    valueLabel(t, "Label42", watermark(9, 316, 166, 22), Translations::_FontColor());
    t.add<Rectangle>("WatermarkTextFontColor", watermark(188, 317, 59, 20))
        .values([](Rectangle& r) {
            r.setFillColor(QColor(255, 255, 255));
            r.setBorderWidth(1);
            r.setTopLeftColor(QColor(150, 150, 150));
            r.setBottomRightColor(QColor(150, 150, 150));
        })
        .bind([this](Rectangle& r) {
            r.MouseDown = [this](Canvas&, int, int) { return WatermarkTextFontColor_MouseDown(); };
            r.MouseUp = [this](Canvas&, int, int) { WatermarkTextFontColor_MouseUp(); };
        });
    line(t, "HUDLine12", watermark(20, 347, 360, 13));

    // What both kinds share.
    valueLabel(t, "Label23", watermark(9, 365, 166, 22), Translations::_Opacity());
    slider(t, "encoderWatermarktransparency", watermark(187, 371, 123, 18), 100, 50, false)
        .bind(onValueChanged(this, &P::encoderWatermarktransparency_valueChanged));
    valueLabel(t, "Label24", watermark(9, 396, 166, 22), Translations::_WatermarkPlacement());
    // The order of the rows matters: index 1 below selects the top left, and
    // ButtonSetWaterMarkPos_Action() selects row 0 to mean a custom position.
    popup(t, "VideoWatermarkPos", watermark(187, 399, 125, 20),
          {Translations::_Custom(), Translations::_TopLeft(), Translations::_TopRight(),
           Translations::_Center(), Translations::_BottomLeft(), Translations::_BottomRight()})
        .values([](HUDPopupMenu& p) { p.setListIndex(1); }) // "Top Left"
        .bind(onChange(this, &P::VideoWatermarkPos_Change));
    button(t, "ButtonSetWaterMarkPos", watermark(322, 399, 69, 20), Translations::_SetPos())
        .bind(onAction(this, &P::ButtonSetWaterMarkPos_Action));
    valueLabel(t, "Label69", watermark(7, 429, 168, 22), Translations::_Left());
    field(t, "WatermarkPosLeft", watermark(187, 431, 51, 19), "0", QString());
    label(t, "Label71", watermark(243, 430, 15, 22), "%", LabelFont::Small);
    valueLabel(t, "Label70", watermark(259, 429, 59, 22), Translations::_Top());
    field(t, "WatermarkPosTop", watermark(323, 431, 51, 19), "0", QString());
    label(t, "Label72", watermark(379, 425, 15, 22), "%", LabelFont::Small);
    valueLabel(t, "Label79", watermark(9, 459, 166, 22), Translations::_Rotate());
    popup(t, "VideoWatermarkRotate", watermark(187, 462, 125, 20),
          {Translations::_Sameasoriginal(), Translations::_90Clockwise(), Translations::_180Clockwise(),
           Translations::_270Clockwise()})
        .bind(onChange(this, &P::VideoWatermarkRotate_Change));
}

// Needs the popup that addControls() made.
void WatermarkPage::opened() {
    // Runs inside the window's construction: the event loop must not run here, or queued events
    // would reach a window that is not finished.
    HUDPopupMenu* fonts = window().WatermarkTextFont();
    fonts->AddRow(QStringLiteral("System"));
    fonts->AddRows(QFontDatabase::families());
}

void WatermarkPage::sharedWatermarkControls() {
    const SettingsWindow& w = window();
    // One kind is enough to keep the group on: turning the image off while the text is on leaves
    // the position controls enabled. Only with both off are they disabled and dimmed.
    const bool on = w.encodeImageWatermark()->Value() || w.encodeTextWatermark()->Value();
    enable(w,
           {"WatermarkPosLeft", "WatermarkPosTop", "VideoWatermarkPos", "ButtonSetWaterMarkPos",
            "VideoWatermarkRotate"},
           on);
    // The slider stays enabled: it is only drawn dimmed.
    alpha(w,
          {"encoderWatermarktransparency", "Label23", "Label24", "Label69", "Label70", "Label79",
           "WatermarkPosLeft", "WatermarkPosTop", "ButtonSetWaterMarkPos"},
          on ? 1.0 : kDimmed);
}

// Two boxes decide the answer, so both of their handlers call this. With the text on and the date
// chosen, the field is disabled; clearing the date box enables it again.
void WatermarkPage::textFieldEnabled() {
    const SettingsWindow& w = window();
    w.WatermarkTXT()->setEnabled(w.encodeTextWatermark()->Value() && !w.encodeaddWatermarkDate()->Value());
}

void WatermarkPage::encodeImageWatermark_Action() {
    const SettingsWindow& w = window();
    const bool on = w.encodeImageWatermark()->Value();
    if (on) enable(w, {"WatermarkPosLeft", "WatermarkPosTop"}, true);
    // The rotation list follows the image box only for a moment. With the image off and the text
    // on, it is disabled here and enabled again by sharedWatermarkControls(), so that call must
    // stay after this one.
    enable(w, {"ButtonWM", "VideoWaterMarkFile", "VideoWatermarkRotate"}, on);
    alpha(w, {"ButtonWM", "VideoWaterMarkFile"}, on ? 1.0 : kDimmed);
    sharedWatermarkControls();
    refreshPreview();
}

void WatermarkPage::encodeTextWatermark_Action() {
    const SettingsWindow& w = window();
    const bool on = w.encodeTextWatermark()->Value();
    // As with the image box, the rotation list gets its final state from sharedWatermarkControls()
    // below: with the text off and the image on, it ends up enabled.
    enable(w,
           {"encodeaddWatermarkDate", "WatermarkTextFontSize", "WatermarkTextFont", "VideoWatermarkRotate"},
           on);
    if (on) w.VideoWatermarkPos()->setEnabled(true); // turning the text off leaves the placement alone
    textFieldEnabled();
    // The swatch is only dimmed: it still opens the colour picker.
    alpha(w, {"WatermarkTXT", "Label25", "Label26", "Label34", "Label42", "WatermarkTextFontColor"},
          on ? 1.0 : kDimmed);
    sharedWatermarkControls();
    refreshPreview();
}

void WatermarkPage::encodeaddWatermarkDate_Action() {
    const SettingsWindow& w = window();
    // The date replaces the text while it is chosen; the text stays for when it is not.
    textFieldEnabled();
    // Only the label's enabled state follows the date box; its dimming follows the text box in
    // encodeTextWatermark_Action().
    w.Label25()->setEnabled(!w.encodeaddWatermarkDate()->Value());
    watermarkRefresh();
}

void WatermarkPage::ButtonWM_Action() {
    const QString path =
        chooseFile(QStringLiteral("Select a PNG file"), platform::SpecialFolder::Documents().posixPath(),
                   QStringLiteral("image/png (*.png *.PNG)"));
    // An empty path leaves the field's earlier file in place.
    if (!path.isEmpty()) window().VideoWaterMarkFile()->setText(path);
}

bool WatermarkPage::WatermarkTextFontColor_MouseDown() {
    return true; // so that the release arrives
}

void WatermarkPage::WatermarkTextFontColor_MouseUp() {
    // The name must match the one given in addControls(), because the result is used directly.
    Rectangle* swatch = window().control<Rectangle>(QStringLiteral("WatermarkTextFontColor"));
    // The swatch's fill is both the colour the chooser starts from and the place where the choice
    // is kept.
    swatch->setFillColor(chooseColor(swatch->FillColor(), QStringLiteral("Choose a Font colour")));
    // The editor shows the text in its colour.
    watermarkRefresh();
}

// The common end of the handlers whose change affects the look or place of the watermark, so that
// preview and editor are brought up to date together.
void WatermarkPage::watermarkRefresh() {
    refreshPreview();
    refreshWatermarkEditor();
}

void WatermarkPage::WatermarkTextFont_Change() {
    watermarkRefresh();
}
void WatermarkPage::WatermarkTextFontSize_Change() {
    watermarkRefresh();
}
void WatermarkPage::VideoWatermarkPos_Change() {
    watermarkRefresh();
}
void WatermarkPage::encoderWatermarktransparency_valueChanged() {
    watermarkRefresh();
}
void WatermarkPage::VideoWatermarkRotate_Change() {
    watermarkRefresh();
}

// The checks run from the general to the particular: a picture must be selected, a kind must be
// on, and each kind that is on must have its content. Every early return comes before the
// placement list is touched, so the list keeps its choice when no editor is opened.
void WatermarkPage::ButtonSetWaterMarkPos_Action() {
    const SettingsWindow& w = window();
    if (!hasSelection()) {
        platform::MsgBox(QStringLiteral("No image file selected to place watermark."));
        return;
    }
    const bool image = w.encodeImageWatermark()->Value(), text = w.encodeTextWatermark()->Value();
    if (!image && !text) {
        platform::MsgBox(QStringLiteral("Please choose Image or Text Watermark."));
        return;
    }
    // The two content checks return without a message. With both kinds on, both must be filled: a
    // text alone does not make up for an empty file path.
    if (text && w.WatermarkTXT()->text().isEmpty()) return;
    if (image && w.VideoWaterMarkFile()->text().isEmpty()) return;
    openWatermarkEditor();
    // "Custom": the editor's positions apply. Its Change places the watermark again.
    w.VideoWatermarkPos()->setListIndex(0);
}

} // namespace settings
