/*
 * Sets the size and crop controls to fit the chosen resize mode and unit, driven by two constant
 * tables with one row for each of the 15 pairs. Both handlers read the two popups, find the row
 * with findCell and write page, masks, labels and texts through the small helpers. The resize-mode
 * handler also switches the control group on or off and ends with applySizeSides, while the unit
 * handler leaves enabling and the Fixed boxes alone. Where a field gets both a mask and a text,
 * the mask goes first, so the text is written under the new mask.
 */
#include "settings/ResolutionUnitTable.h"

#include "settings/Dimming.h"
#include "settings/ONOFFOptions.h"
#include "settings/PagePanel.h"
#include "settings/SettingsWindow.h"
#include "settings/SizeGroup.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QLabel>

namespace settings {

namespace {

// clang-format off
constexpr ResolutionCell kResolutionCells[] = {
    // mode unit  size mask  width    height   label  crop mask  crop texts
    {1, 0, "######", nullptr, nullptr, "px",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {1, 1, "###",    "100",   "100",   "%",   nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {1, 2, "",       "1",     "1",     "dpi", nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {1, 3, "",       "100",   "100",   "mm",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {1, 4, "",       "10",    "10",    "cm",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {2, 1, "###",    nullptr, nullptr, "%",   nullptr, {"25", "25", "50", "50"}},
    {2, 0, "######", nullptr, nullptr, "px",  nullptr, {"0", "0", "200", "200"}},
    {2, 2, "######", nullptr, nullptr, "dpi", nullptr, {"1", "1", "1", "1"}},
    {2, 3, "######", nullptr, nullptr, "mm",  nullptr, {"0", "0", "100", "100"}},
    {2, 4, "######", nullptr, nullptr, "cm",  nullptr, {"0", "0", "10", "10"}},
    {3, 0, "######", "600",   "600",   "px",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {3, 1, "###",    "100",   "100",   "%",   nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {3, 2, "",       "1",     "1",     "dpi", nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {3, 3, "",       "100",   "100",   "mm",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {3, 4, "",       "10",    "10",    "cm",  nullptr, {nullptr, nullptr, nullptr, nullptr}},
};

// Pixel crops take six digits, as the resize-mode handler's masks do: three would refuse a crop of
// 1000 pixels or more.
constexpr ResolutionCell kUnitCells[] = {
    {1, 0, "######", "600", "400", "px",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {1, 1, "###",    "100", "100", "%",   nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {1, 2, "",       "1",   "1",   "dpi", nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {1, 3, "",       "100", "100", "mm",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {1, 4, "",       "10",  "10",  "cm",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {2, 1, "###",    nullptr, nullptr, "%",   nullptr,  {"25", "25", "50", "50"}},
    {2, 0, "######", nullptr, nullptr, "px",  "######", {"0", "0", "200", "200"}},
    {2, 2, "######", nullptr, nullptr, "dpi", "",       {"1", "1", "1", "1"}},
    {2, 3, "######", nullptr, nullptr, "mm",  "",       {"0", "0", "100", "100"}},
    {2, 4, "######", nullptr, nullptr, "cm",  "",       {"0", "0", "10", "10"}},
    {3, 0, "######", "600", "400", "px",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {3, 1, "###",    "100", "100", "%",   nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {3, 2, "",       "1",   "1",   "dpi", nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {3, 3, "",       "100", "100", "mm",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
    {3, 4, "",       "10",  "10",  "cm",  nullptr,  {nullptr, nullptr, nullptr, nullptr}},
};
// clang-format on

QString text(const char* s) {
    return QString::fromLatin1(s);
}

void sizeMasks(SettingsWindow& w, const char* mask) {
    w.encodeWidth()->setMask(text(mask));
    w.encodeHeight()->setMask(text(mask));
}

void sizeLabels(SettingsWindow& w, const ResolutionCell& c) {
    w.Label16()->setText(text(c.unitLabel));
    w.Label33()->setText(text(c.unitLabel));
}

void cropLabels(SettingsWindow& w, const ResolutionCell& c) {
    for (QLabel* l : {w.Label59(), w.Label61(), w.Label60(), w.Label62()})
        l->setText(text(c.unitLabel));
}

void cropTexts(SettingsWindow& w, const ResolutionCell& c) {
    // The order must match ResolutionCell::crop: left, top, width, height. Only Crop rows may come
    // here, since the other rows hold null texts and would empty the fields.
    HUDTextField* fields[] = {w.encodeCropPosX(), w.encodeCropPosY(), w.encodeCropWidth(),
                              w.encodeCropHeight()};
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(text(c.crop[i]));
}

// The crop button belongs to the crop page, so it goes whenever the size page comes up.
void sizePage(SettingsWindow& w) {
    w.PagePanel4()->setValue(0);
    w.HUDButton1()->setVisible(false);
}

// The size texts; with no default text, an empty field takes the reference image's side.
void sizeTexts(SettingsWindow& w, const ResolutionCell& c) {
    // Testing the width is enough, because a row gives both texts or neither.
    if (c.width) {
        w.encodeWidth()->setText(text(c.width));
        w.encodeHeight()->setText(text(c.height));
        return;
    }
    // Each side is filled on its own: with a reference image of 1920 by 1080, an empty width
    // becomes 1920 while a typed height of 800 stays.
    if (w.encodeWidth()->text().isEmpty()) w.encodeWidth()->setText(QString::number(w.iniWidth));
    if (w.encodeHeight()->text().isEmpty()) w.encodeHeight()->setText(QString::number(w.iniHeight));
}

} // namespace

std::span<const ResolutionCell> resolutionCells() {
    return kResolutionCells;
}

std::span<const ResolutionCell> unitCells() {
    return kUnitCells;
}

// The result points into the caller's array, here a constant table that lives as long as the
// program. Each pair occurs once per table, so the order of the rows does not affect the result.
const ResolutionCell* findCell(std::span<const ResolutionCell> cells, int mode, int unit) {
    for (const ResolutionCell& c : cells)
        if (c.mode == mode && c.unit == unit) return &c;
    return nullptr;
}

void applyResolutionChange(SettingsWindow& w) {
    const int mode = w.encodeResolution()->ListIndex();
    // Mode 0 has no row, so the lookup below finds nothing and the function returns before the
    // group could be switched on again.
    if (mode == 0) {
        GlobalFunctions::ONOFFOptions(false);
        w.HUDButton1()->setVisible(false);
    }
    const ResolutionCell* c = findCell(resolutionCells(), mode, w.encodeUnit()->ListIndex());
    if (!c) return;
    // Reached only with a matching row, so an unknown index leaves the controls as they were.
    GlobalFunctions::ONOFFOptions(true);
    switch (c->mode) {
    case 1: // Scale
        // Scale to Fit hides the two Fixed boxes, so Scale has to bring them back.
        w.encodeWidthFixed()->setVisible(true);
        w.encodeHeightFixed()->setVisible(true);
        sizePage(w);
        sizeMasks(w, c->sizeMask);
        sizeTexts(w, *c);
        sizeLabels(w, *c);
        break;
    case 2: // Crop
        w.PagePanel4()->setValue(1);
        cropLabels(w, *c);
        // The size fields are out of sight on the other page here; the masks of the crop fields
        // are changed only by the unit handler.
        sizeMasks(w, c->sizeMask);
        cropTexts(w, *c);
        w.HUDButton1()->setVisible(true);
        break;
    case 3: // Scale to Fit
        sizePage(w);
        sizeMasks(w, "######");
        w.encodeWidthFixed()->setVisible(false);
        w.encodeHeightFixed()->setVisible(false);
        // For units other than Pixels the row's own mask replaces the six-digit one: Percentage
        // ends with "###", and Inch, mm and cm end with no mask. The Pixels row holds the same six
        // digits, so it needs no second step.
        if (c->unit != 0) {
            sizePage(w);
            sizeMasks(w, c->sizeMask);
        }
        sizeTexts(w, *c);
        sizeLabels(w, *c);
        break;
    }
    // The group switch leaves the height side off whatever the boxes say: the boxes decide which
    // side is typed, and Scale to Fit types both.
    applySizeSides(w, c->mode);
}

void applyUnitChange(SettingsWindow& w) {
    // Uses the current resize mode; in mode 0 no row matches and a unit change has no effect until
    // a mode is chosen.
    const ResolutionCell* c =
        findCell(unitCells(), w.encodeResolution()->ListIndex(), w.encodeUnit()->ListIndex());
    if (!c) return;
    if (c->mode == 2) {
        w.PagePanel4()->setValue(1);
        cropLabels(w, *c);
        sizeMasks(w, c->sizeMask);
        // Tests the pointer, not the text: "" is a real value that lifts the mask for Inch, mm and
        // cm, while null, as in the Percentage row, skips the step.
        if (c->cropMask)
            for (HUDTextField* f :
                 {w.encodeCropPosX(), w.encodeCropPosY(), w.encodeCropWidth(), w.encodeCropHeight()})
                f->setMask(text(c->cropMask));
        cropTexts(w, *c);
        w.HUDButton1()->setVisible(true);
        return;
    }
    sizePage(w);
    sizeMasks(w, c->sizeMask);
    // All size rows of this table carry default texts, so a unit change overwrites typed sizes:
    // Scale going from Percentage to Pixels writes 600 and 400, whereas choosing Scale again with
    // Pixels keeps what is in the fields.
    sizeTexts(w, *c);
    sizeLabels(w, *c);
}

} // namespace settings
