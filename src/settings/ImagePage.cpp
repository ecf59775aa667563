/*
 * Builds the controls for the image output settings and keeps them consistent as the user changes
 * them. addControls registers the controls with their places and start values and binds their
 * signals to the handlers below. The format, rotation and DPI handlers only show or hide
 * neighbouring controls by the popup's row number, so the order of the popup entries is part of
 * the logic. Changes of resize mode, unit and fixed side go to shared functions that work on the
 * whole window. The class adds no fields of its own: the values live in the controls.
 */
#include "settings/ImagePage.h"

#include "core/Translations.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "settings/ControlKinds.h"
#include "settings/PagePanel.h"
#include "settings/ResolutionUnitTable.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "settings/SizeGroup.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QLabel>

namespace settings {

namespace {

Place image(int l, int t, int w, int h) {
    return onPage("PagePanel3", 0, l, t, w, h);
}
// Places inside the sub-panel use the same coordinates as the panel's own place: the panel starts
// at y 246, so a field at y 254 lies 8 below its top edge.
Place sizePage(int l, int t, int w, int h) {
    return onPage("PagePanel4", 0, l, t, w, h);
}
Place cropPage(int l, int t, int w, int h) {
    return onPage("PagePanel4", 1, l, t, w, h);
}

} // namespace

// "300" gives 300, while "", "abc", "0" and "-5" all give 72, so the result is at least 1 and a
// caller can divide by it.
int newDPI(const QString& text) {
    const int dpi = platform::toInt32(platform::Val(text));
    return dpi > 0 ? dpi : 72;
}

// Reads the field even while the DPI popup keeps it hidden; whether the new DPI applies at all is
// for the caller to check.
int newDPI(const SettingsWindow& w) {
    return newDPI(w.encodeNewDPI()->text());
}

void ImagePage::addControls(ControlTable& t) {
    const QString same = Translations::_Sameasoriginal();
    // Returns a function that takes the popup and connects it. The handler is captured by value
    // because the returned function outlives this call, and the page is the connection's context,
    // so Qt drops the connection when the page is destroyed.
    auto onChange = [this](void (ImagePage::*handler)()) {
        return [this, handler](HUDPopupMenu& p) { connect(&p, &HUDPopupMenu::Change, this, handler); };
    };
    auto onAction = [this](void (ImagePage::*handler)()) {
        return [this, handler](HUDCheckbox& c) { connect(&c, &HUDCheckbox::Action, this, handler); };
    };
    // f names the widget itself, so capturing it by reference stays valid after this function
    // returns. The field is also the sender, so the connection cannot outlast it.
    auto onTextChange = [this](HUDTextField& f) {
        connect(&f, &QLineEdit::textChanged, this, [this, &f] { decimalPoint(f); });
    };

    // Destination.
    label(t, "Label28", image(13, 70, 91, 17), Translations::_Destination(), LabelFont::SystemBold);
    line(t, "HUDLine4", image(106, 74, 274, 13));
    label(t, "Label1", image(13, 102, 134, 22), Translations::_ImageFormat(), LabelFont::Small,
          Qt::AlignRight);
    // Rows count from 0, so JPEG is 1 and PDF is 10. encodeFormat_Change tests for that 10; an
    // entry added before PDF would shift it and break the test.
    popup(t, "encodeFormat", image(160, 105, 107, 23),
          {same, "JPEG", "PNG", "TIFF", "GIF", "BMP", "TGA", "JPEG2000", "PICT", "PSD", "PDF"})
        .bind(onChange(&ImagePage::encodeFormat_Change));
    label(t, "Label5", image(26, 137, 121, 22), Translations::_Quality(), LabelFont::Small, Qt::AlignRight);
    slider(t, "encoderQuality", image(160, 143, 138, 19), 100, 80, false).bind([this](HUDSlider& s) {
        connect(&s, &HUDSlider::valueChanged, this, &ImagePage::encoderQuality_valueChanged);
    });
    // Starts empty; encoderQuality_valueChanged writes the number.
    label(t, "encoderQualityvalue", image(307, 136, 32, 22), QString(), LabelFont::System);
    // Shares the slider's spot on the page, so it starts hidden and the two must not show
    // together.
    checkbox(t, "encodePDFSeperated", image(160, 142, 220, 21).hidden(), "Create one PDF file.", false);

    // Resize.
    label(t, "Label29", image(13, 165, 58, 17), Translations::_Resize(), LabelFont::SystemBold);
    line(t, "HUDLine1", image(73, 169, 307, 13));
    label(t, "Label2", image(13, 187, 133, 22), Translations::_Resolution(), LabelFont::Small,
          Qt::AlignRight);
    // The row number is used unchanged as ResolutionCell::mode, so these entries must keep their
    // order.
    popup(t, "encodeResolution", image(159, 190, 107, 23),
          {same, Translations::_Scale(), Translations::_Crop(), "Scale to Fit"})
        .bind(onChange(&ImagePage::encodeResolution_Change));
    button(t, "HUDButton1", image(275, 190, 105, 24).hidden(), Translations::_EditCropping())
        .bind([this](HUDButton& b) { connect(&b, &HUDButton::Action, this, &ImagePage::HUDButton1_Action); });
    label(t, "Label63", image(25, 220, 121, 22), Translations::_Units(), LabelFont::Small, Qt::AlignRight);
    // The row number is used unchanged as ResolutionCell::unit: swapping Inch and mm here would
    // give mm the Inch default of 1 instead of 100.
    popup(t, "encodeUnit", image(160, 222, 106, 23),
          {Translations::_Pixels(), Translations::_Percentage(), "Inch", "mm", "cm"})
        .bind(onChange(&ImagePage::encodeUnit_Change));
    // The pages are made before one is selected, because setValue ignores a page that does not
    // exist. Page 0 holds the sizePage places and page 1 the cropPage places.
    t.add<PagePanel>("PagePanel4", image(25, 246, 362, 63)).values([](PagePanel& p) {
        p.setPanelCount(2);
        p.setValue(0);
    });

    // The size page of PagePanel4.
    background(t, "HUDBackground1", sizePage(159, 254, 60, 20));
    background(t, "HUDBackground2", sizePage(159, 281, 60, 20));
    label(t, "Label3", sizePage(25, 252, 121, 22), Translations::_Width(), LabelFont::Small, Qt::AlignRight);
    field(t, "encodeWidth", sizePage(159, 254, 60, 20), QString(), QString()).bind(onTextChange);
    label(t, "Label16", sizePage(221, 253, 35, 21), QString(), LabelFont::System, Qt::AlignHCenter);
    // One side starts fixed, the width, which matches the dimmed height that ONOFFOptions leaves
    // behind.
    checkbox(t, "encodeWidthFixed", sizePage(295, 257, 92, 23), "Fixed", true)
        .bind(onAction(&ImagePage::encodeWidthFixed_Action));
    label(t, "Label32", sizePage(26, 281, 120, 22), Translations::_Height(), LabelFont::Small,
          Qt::AlignRight);
    field(t, "encodeHeight", sizePage(159, 281, 60, 20), QString(), QString()).bind(onTextChange);
    label(t, "Label33", sizePage(221, 278, 35, 21), QString(), LabelFont::System, Qt::AlignHCenter);
    checkbox(t, "encodeHeightFixed", sizePage(295, 284, 92, 23), "Fixed", false)
        .bind(onAction(&ImagePage::encodeHeightFixed_Action));

    // The crop page of PagePanel4.
    background(t, "HUDBackground8", cropPage(183, 254, 61, 18));
    background(t, "HUDBackground9", cropPage(300, 254, 61, 18));
    background(t, "HUDBackground10", cropPage(183, 281, 61, 19));
    background(t, "HUDBackground11", cropPage(300, 281, 61, 19));
    label(t, "Label57", cropPage(25, 251, 121, 23), Translations::_CropPosition(), LabelFont::Small,
          Qt::AlignRight);
    label(t, "Label64", cropPage(157, 254, 24, 23), "L", LabelFont::Small, Qt::AlignHCenter);
    // The start texts 0, 0, 100 and 100 with % labels describe the whole image. Choosing Crop
    // replaces them with the defaults of the current unit, such as 25, 25, 50 and 50 for
    // Percentage.
    field(t, "encodeCropPosX", cropPage(183, 254, 61, 20), "0", "####").bind(onTextChange);
    label(t, "Label59", cropPage(247, 253, 23, 20), "%", LabelFont::System, Qt::AlignHCenter);
    label(t, "Label65", cropPage(271, 254, 30, 23), "T", LabelFont::Small, Qt::AlignHCenter);
    field(t, "encodeCropPosY", cropPage(300, 254, 61, 20), "0", "######").bind(onTextChange);
    label(t, "Label60", cropPage(362, 253, 23, 20), "%", LabelFont::System, Qt::AlignHCenter);
    label(t, "Label58", cropPage(26, 281, 120, 23), Translations::_CropSize(), LabelFont::Small,
          Qt::AlignRight);
    label(t, "Label66", cropPage(157, 280, 24, 23), "W", LabelFont::Small, Qt::AlignHCenter);
    field(t, "encodeCropWidth", cropPage(183, 281, 61, 20), "100", "######").bind(onTextChange);
    label(t, "Label61", cropPage(247, 280, 23, 20), "%", LabelFont::System, Qt::AlignHCenter);
    label(t, "Label67", cropPage(271, 280, 30, 23), "H", LabelFont::Small, Qt::AlignHCenter);
    field(t, "encodeCropHeight", cropPage(300, 281, 61, 20), "100", "######").bind(onTextChange);
    label(t, "Label62", cropPage(362, 280, 23, 20), "%", LabelFont::System, Qt::AlignHCenter);

    checkbox(t, "encodeScaleProportioneel", image(159, 314, 228, 19), Translations::_KeepAspectRatio(), true)
        .bind(onAction(&ImagePage::encodeScaleProportioneel_Action));
    checkbox(t, "encodeOnlyScaleDownwards", image(159, 342, 228, 19), Translations::_ScaleDownOnly(), false);
    label(t, "Label56", image(38, 369, 108, 22), "DPI:", LabelFont::Small, Qt::AlignRight);
    popup(t, "encodedpi", image(159, 372, 107, 23), {same, Translations::_Change()})
        .bind(onChange(&ImagePage::encodedpi_Change));
    // Background and field both start hidden and are switched together by encodedpi_Change.
    background(t, "HUDBackground7", image(277, 372, 62, 21).hidden());
    field(t, "encodeNewDPI", image(277, 373, 61, 19).hidden(), "72", "####");

    // Orientation.
    label(t, "Label31", image(13, 403, 81, 17), Translations::_Orientation(), LabelFont::SystemBold);
    line(t, "HUDLine2", image(99, 407, 281, 13));
    label(t, "Label4", image(20, 425, 126, 22), Translations::_Rotate(), LabelFont::Small, Qt::AlignRight);
    // Free Rotate is row 4, and encodeRotate_Change takes any row above 3 as free, so another
    // fixed turn placed before it needs that limit raised.
    popup(t, "encodeRotate", image(159, 429, 107, 23),
          {same, Translations::_90Clockwise(), Translations::_180Clockwise(), Translations::_270Clockwise(),
           Translations::_FreeRotate()})
        .bind(onChange(&ImagePage::encodeRotate_Change));
    background(t, "HUDBackground6", image(277, 429, 62, 20).hidden());
    field(t, "encodeRotateAngle", Place{{}, -1, QRect(277, 429, 62, 19), false}.in("HUDBackground6"), "30",
          "###");
    checkbox(t, "encodeHorizontalMirror", image(159, 460, 228, 20), Translations::_HorizontalMirror(), false);
    checkbox(t, "encodeVerticalMirror", image(159, 488, 228, 20), Translations::_VerticalMirror(), false);
}

void ImagePage::opened() {
    // Qt links two widgets in the tab order only when both belong to the same window, so this has
    // to run after the controls exist.
    QWidget::setTabOrder(window().encodeWidth(), window().encodeHeight());
}

void ImagePage::encodeFormat_Change() {
    SettingsWindow& w = window();
    // Only visibility changes here, so switching to PDF and back brings the quality row back with
    // its old value.
    const bool pdf = w.encodeFormat()->ListIndex() == 10;
    w.encoderQuality()->setVisible(!pdf);
    w.encoderQualityvalue()->setVisible(!pdf);
    w.Label5()->setVisible(!pdf);
    w.encodePDFSeperated()->setVisible(pdf);
}

void ImagePage::encodeRotate_Change() {
    SettingsWindow& w = window();
    const bool free = w.encodeRotate()->ListIndex() > 3;
    w.encodeRotateAngle()->setVisible(free);
    w.HUDBackground6()->setVisible(free);
}

void ImagePage::encodedpi_Change() {
    SettingsWindow& w = window();
    // A ListIndex of -1, with no row chosen, counts as unchanged, just like row 0.
    const bool change = w.encodedpi()->ListIndex() > 0;
    w.encodeNewDPI()->setVisible(change);
    w.HUDBackground7()->setVisible(change);
}

void ImagePage::encoderQuality_valueChanged() {
    SettingsWindow& w = window();
    w.encoderQualityvalue()->setText(QString::number(w.encoderQuality()->value()));
}

void ImagePage::encodeResolution_Change() {
    // The table is looked up with the unit selected at this moment, so a mode change also brings
    // in that unit's masks and labels.
    applyResolutionChange(window());
}

void ImagePage::encodeUnit_Change() {
    applyUnitChange(window());
}

void ImagePage::encodeScaleProportioneel_Action() {
    keepAspectRatioChanged(window());
}

void ImagePage::encodeWidthFixed_Action() {
    widthFixedChanged(window());
}

void ImagePage::encodeHeightFixed_Action() {
    heightFixedChanged(window());
}

void ImagePage::HUDButton1_Action() {
    // The crop editor works on a selected image, so without one the user gets a message and the
    // editor stays closed.
    if (!hasSelection()) {
        platform::MsgBox(QStringLiteral("No image file selected to crop"));
        return;
    }
    openCropEditor();
}

// Runs on every text change, including its own: setText below emits textChanged again, and that
// second call finds no comma and returns, which ends the recursion.
void ImagePage::decimalPoint(HUDTextField& f) {
    const QString text = f.text();
    if (!text.contains(QLatin1Char(','))) return; // writing back the same text would change nothing
    const int cursor = f.cursorPosition();
    QString fixed = text;
    fixed.replace(QLatin1Char(','), QLatin1Char('.'));
    f.setText(fixed);
    // setText moves the cursor to the end. The replacement keeps the length, so the old position
    // still fits: typing the comma in "12,5" leaves the cursor at 3, between the point and the 5.
    f.setCursorPosition(cursor);
}

} // namespace settings
