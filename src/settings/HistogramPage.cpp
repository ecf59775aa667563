/*
 * Runs the levels page: a button asks the job for a histogram, the result goes into
 * GlobalProperties, and the view, the popup and four text fields then edit its ranges. Each range
 * lives twice, in the effect (GlobalProperties::hg) and in the kept LevelsRanges. The view is
 * handed the effect's own range objects, so an edit writes the range first and then notifies; the
 * range handlers bring the fields and the kept copy into line. The effect must be stored before
 * the popup's Change runs, since that handler reads it.
 */
#include "settings/HistogramPage.h"

#include "core/GlobalProperties.h"
#include "imaging/ops/LevelsEffect.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "settings/AdjustRows.h"
#include "settings/Canvas.h"
#include "settings/HistogramJob.h"
#include "settings/PagePanel.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDStyle.h"
#include "widgets/HUDTextField.h"
#include "widgets/HistogramControl.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace settings {

namespace {

Place levels(int left, int top, int width, int height) {
    return onPage("PagePanel2", 4, left, top, width, height);
}

// The level fields and their labels, shown once a histogram exists.
const char* const kLevelControls[] = {"histo",      "tbInputFrom", "tbInputTo",  "tbOutPutFrom",
                                      "tbOutputTo", "StaticText1", "StaticText2"};

// The kept input or output ends of the channels a row names: 0 all three, 1 red, 2 green, 3 blue.
void keep(LevelsRanges& r, bool input, int row, int minimum, int maximum) {
    // Pairs of member pointers let one loop write whichever channel and side is asked for.
    struct Ends {
        int LevelsRanges::*min;
        int LevelsRanges::*max;
    };
    using R = LevelsRanges;
    static const Ends in[3] = {{&R::InRangeRedMin, &R::InRangeRedMax},
                               {&R::InRangeGreenMin, &R::InRangeGreenMax},
                               {&R::InRangeBlueMin, &R::InRangeBlueMax}};
    static const Ends out[3] = {{&R::OutRangeRedMin, &R::OutRangeRedMax},
                                {&R::OutRangeGreenMin, &R::OutRangeGreenMax},
                                {&R::OutRangeBlueMin, &R::OutRangeBlueMax}};
    const Ends* ends = input ? in : out;
    // Row 2 matches only c = 1 and writes green; row 0 matches all three. A row outside 0 to 3,
    // such as -1 for no selection, writes nothing.
    for (int c = 0; c < 3; ++c)
        if (row == 0 || row == c + 1) {
            r.*(ends[c].min) = minimum;
            r.*(ends[c].max) = maximum;
        }
}

// The effect's input or output range of a channel (0 red, 1 green, 2 blue).
const std::shared_ptr<imaging::UInt8Range>& effectRange(const imaging::LevelsEffect& hg, bool input, int c) {
    // Callers assign through the returned pointer, which changes the range object in place, so a
    // view holding the same object sees the new ends.
    switch (c) {
    case 0:
        return input ? hg.InRangeRed() : hg.OutRangeRed();
    case 1:
        return input ? hg.InRangeGreen() : hg.OutRangeGreen();
    default:
        return input ? hg.InRangeBlue() : hg.OutRangeBlue();
    }
}

// A whole number at the start of the text, as Val reads it (fraction dropped); false when the
// text starts with no number.
bool leadingNumber(const QString& text, int* value) {
    // After optional spaces and a sign there must be a digit, or a point with a digit behind it.
    // "12.7x" passes and gives 12; "", "abc" and "-" fail and leave *value untouched, so they are
    // not mistaken for 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d|\\.\\d)"));
    if (!number.match(text).hasMatch()) return false;
    *value = platform::toInt32(platform::Val(text));
    return true;
}

// Draws a crossed-out frame with the text in the middle. drawText takes the baseline, hence the 6
// pixels below half height, and drawRect's outline reaches one pixel past the given size, hence w
// - 1 and h - 1.
void paintNoHistogram(Canvas& c, QPainter& g) {
    const QColor ink(240, 240, 240);
    const int w = c.width(), h = c.height();
    QFont f = hud::font();
    f.setPixelSize(18);
    g.setFont(f);
    g.setPen(ink);
    const QString text = QStringLiteral("No Histogram");
    const int textWidth = g.fontMetrics().horizontalAdvance(text);
    g.drawText(w / 2 - textWidth / 2, h / 2 + 6, text);
    g.drawRect(0, 0, w - 1, h - 1);
    g.drawLine(0, 0, w, h);
    g.drawLine(w, 0, 0, h);
}

} // namespace

// The job is a child of the page and goes with it; its answer arrives later in histogramBuilt.
HistogramPage::HistogramPage(SettingsWindow& window) : SettingsPage(window), job_(new HistogramJob(this)) {
    connect(job_, &HistogramJob::finished, this, &HistogramPage::histogramBuilt);
}

void HistogramPage::addControls(ControlTable& t) {
    using P = HistogramPage;
    auto levelLabel = [&t](const char* name, const Place& place, const QString& text) {
        label(t, name, place, text, LabelFont::System);
    };
    auto levelField = [this, &t](const char* name, const Place& place, const QString& text,
                                 void (P::*handler)()) {
        field(t, name, place, text, QString())
            .values([](HUDTextField& f) { f.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); })
            .bind([this, handler](HUDTextField& f) { connect(&f, &HUDTextField::LostFocus, this, handler); });
    };
    // Until a histogram exists the placeholder stands in its place and the level rows are hidden.
    t.add<HistogramControl>("histo", levels(62, 113, 290, 273).hidden())
        .values([](HistogramControl& h) {
            // Type 0 is the RGB view and matches the popup's first row; the range handlers test
            // for it.
            h.setType(0);
            h.setLivePreview(true);
            h.setRGBForeColor(QColor(0xFA, 0xFA, 0xFA));
            h.setRedForeColor(QColor(0xFF, 0, 0));
            h.setGreenForeColor(QColor(0xFF, 0, 0));
            h.setBlueForeColor(QColor(0xFF, 0, 0));
            h.setArrowColor(QColor(0xDB, 0xDB, 0xDB));
        })
        .bind([this](HistogramControl& h) {
            connect(&h, &HistogramControl::InputRangeChanged, this, &P::histo_InputRangeChanged);
            connect(&h, &HistogramControl::OutputRangeChanged, this, &P::histo_OutputRangeChanged);
            connect(&h, &HistogramControl::UpdatePreview, this, &P::histo_UpdatePreview);
        });
    levelLabel("StaticText1", levels(49, 118, 90, 20).hidden(), "Input levels:");
    levelLabel("StaticText2", levels(49, 398, 90, 20).hidden(), "Output levels:");
    resetButton(t, "HUDButton15", levels(359, 224, 28, 24)).bind(onAction(this, &P::HUDButton15_Action));
    popup(t, "HUDPopupMenu1", levels(147, 92, 97, 26), {"RGB", "Red", "Green", "Blue"})
        .bind(onChange(this, &P::HUDPopupMenu1_Change));
    heading(t, "Label68", levels(10, 71, 78, 17), "Histogram");
    line(t, "HUDLine23", levels(100, 74, 287, 13));
    levelLabel("StaticText11", levels(49, 89, 90, 20), "Color Profile:");
    t.add<Canvas>("NoImageCanvas", levels(62, 150, 271, 235)).bind([](Canvas& c) {
        c.Paint = paintNoHistogram;
    });
    levelField("tbOutPutFrom", levels(145, 397, 46, 22).hidden(), "0", &P::tbOutPutFrom_LostFocus);
    levelField("tbOutputTo", levels(203, 398, 46, 22).hidden(), "255", &P::tbOutputTo_LostFocus);
    levelField("tbInputFrom", levels(145, 119, 46, 22).hidden(), "0", &P::tbInputFrom_LostFocus);
    levelField("tbInputTo", levels(201, 119, 46, 22).hidden(), "255", &P::tbInputTo_LostFocus);
    button(t, "HUDButton16", levels(261, 92, 125, 26), "Update Histogram")
        .bind(onAction(this, &P::HUDButton16_Action));
}

// Takes over new input ends from the view, whether they come from the view itself or from a Notify
// call in this file. With the Green row chosen, 20 and 200 go into the two input fields and the
// kept green input range; red and blue keep theirs.
void HistogramPage::histo_InputRangeChanged(int minimum, int maximum) {
    const SettingsWindow& w = window();
    w.tbInputFrom()->setText(QString::number(minimum));
    w.tbInputTo()->setText(QString::number(maximum));
    // The RGB view holds only red's range object, so green and blue are set here to match. A
    // single-channel view already holds its channel's own object and needs no copy.
    if (w.histo()->Type() == 0 && GlobalProperties::hg)
        for (int c = 0; c < 3; ++c)
            *effectRange(*GlobalProperties::hg, true, c) = {std::uint8_t(minimum), std::uint8_t(maximum)};
    // Read, change and store the whole set, so that the ends not named by the row pass through
    // unchanged.
    LevelsRanges kept = GlobalProperties::levels();
    keep(kept, true, w.HUDPopupMenu1()->ListIndex(), minimum, maximum);
    GlobalProperties::setLevels(kept);
}

// The output counterpart of histo_InputRangeChanged, with the same rule for the RGB view.
void HistogramPage::histo_OutputRangeChanged(int minimum, int maximum) {
    const SettingsWindow& w = window();
    w.tbOutPutFrom()->setText(QString::number(minimum));
    w.tbOutputTo()->setText(QString::number(maximum));
    if (w.histo()->Type() == 0 && GlobalProperties::hg)
        for (int c = 0; c < 3; ++c)
            *effectRange(*GlobalProperties::hg, false, c) = {std::uint8_t(minimum), std::uint8_t(maximum)};
    LevelsRanges kept = GlobalProperties::levels();
    keep(kept, false, w.HUDPopupMenu1()->ListIndex(), minimum, maximum);
    GlobalProperties::setLevels(kept);
}

// Only asks for a redraw; the values are stored by the two range handlers.
void HistogramPage::histo_UpdatePreview() {
    refreshPreview();
}

void HistogramPage::HUDPopupMenu1_Change() {
    const SettingsWindow& w = window();
    HistogramControl* histo = w.histo();
    const int row = w.HUDPopupMenu1()->ListIndex();
    // Set before the test for an effect, so the view's type follows the popup even while there is
    // nothing to show.
    histo->setType(row);
    // The local copy of the pointer keeps the effect alive until the handler ends.
    const std::shared_ptr<imaging::LevelsEffect> hg = GlobalProperties::hg;
    if (!hg) return; // no histogram yet: only the channel is noted
    // Row 0 pairs the combined histogram with red's ranges, which stand for all three channels.
    switch (row) {
    case 0:
        histo->SetHistogram(hg->RGBHistogram(), hg->InRangeRed(), hg->OutRangeRed());
        break;
    case 1:
        histo->SetHistogram(hg->RedHistogram(), hg->InRangeRed(), hg->OutRangeRed());
        break;
    case 2:
        histo->SetHistogram(hg->GreenHistogram(), hg->InRangeGreen(), hg->OutRangeGreen());
        break;
    case 3:
        histo->SetHistogram(hg->BlueHistogram(), hg->InRangeBlue(), hg->OutRangeBlue());
        break;
    default:
        break;
    }
    histo->update();
}

// Resets the shown channel, or all three in the RGB view, to the full range. With Green chosen, a
// red range of 20 to 200 stays as it is.
void HistogramPage::HUDButton15_Action() {
    const SettingsWindow& w = window();
    HistogramControl* histo = w.histo();
    const std::shared_ptr<imaging::LevelsEffect> hg = GlobalProperties::hg;
    if (histo->isHidden() || !hg) return;
    w.tbInputFrom()->setText(QStringLiteral("0"));
    w.tbInputTo()->setText(QStringLiteral("255"));
    w.tbOutPutFrom()->setText(QStringLiteral("0"));
    w.tbOutputTo()->setText(QStringLiteral("255"));
    // The channels the view shows go back to 0..255 in the effect; the range events below do the
    // same to the kept ranges of those channels, so the two stay alike.
    const int row = w.HUDPopupMenu1()->ListIndex();
    for (int c = 0; c < 3; ++c)
        if (row == 0 || row == c + 1) {
            *effectRange(*hg, true, c) = imaging::UInt8Range{};
            *effectRange(*hg, false, c) = imaging::UInt8Range{};
        }
    // Runs after the effect's ranges are reset, so the picture is made with the new values. If
    // apply fails, Histimg becomes an empty image.
    if (previewVisible()) {
        if (!GlobalProperties::HistpreviewImage.isNull())
            GlobalProperties::Histimg =
                hg->apply(GlobalProperties::HistpreviewImage).value_or(imaging::Image());
        refreshPreview();
    }
    // The view shares the range objects reset above, so these calls report 0 and 255 to the range
    // handlers, which update the kept ranges.
    histo->NotifyInputValueChanged();
    histo->NotifyOutputValueChanged();
    histo->update();
}

// Takes over one end of a range from its text field when the focus leaves it. The new value is
// written into the view's range object, and the notification lets the range handler do the rest.
void HistogramPage::fieldLeft(bool input, bool from) {
    if (SettingsWindow::existing() != &window()) return; // the window is going away
    const SettingsWindow& w = window();
    HistogramControl* histo = w.histo();
    HUDTextField* field =
        input ? (from ? w.tbInputFrom() : w.tbInputTo()) : (from ? w.tbOutPutFrom() : w.tbOutputTo());
    const std::shared_ptr<imaging::UInt8Range> range = input ? histo->InputRange() : histo->OutputRange();
    if (!range) return; // no histogram: the fields are not shown
    const int current = from ? range->Minimum : range->Maximum;
    // Starting from the current value means that unreadable text counts as no change.
    int v = current;
    // With a range of 50 to 200, "300" in the lower field is clamped to 255 and then held to 200,
    // "-5" becomes 0, and "abc" leaves 50.
    if (leadingNumber(field->text(), &v)) {
        v = std::clamp(v, 0, 255);
        // Never past the other end: equal ends make a one-level step.
        v = from ? std::min(v, int(range->Maximum)) : std::max(v, int(range->Minimum));
    }
    // Also reached by text such as "050" for 50: it is rewritten as "50" and no range event is
    // raised.
    if (v == current) {
        field->setText(QString::number(current)); // the field shows what is kept
        return;
    }
    (from ? range->Minimum : range->Maximum) = std::uint8_t(v);
    // In the RGB view only red's object has changed so far; the handler called through this copies
    // it to green and blue.
    if (input)
        histo->NotifyInputValueChanged();
    else
        histo->NotifyOutputValueChanged();
}

// The two flags of fieldLeft pick the side (input or output) and the end (lower or upper).
void HistogramPage::tbOutPutFrom_LostFocus() {
    fieldLeft(false, true);
}
void HistogramPage::tbOutputTo_LostFocus() {
    fieldLeft(false, false);
}
void HistogramPage::tbInputFrom_LostFocus() {
    fieldLeft(true, true);
}
void HistogramPage::tbInputTo_LostFocus() {
    fieldLeft(true, false);
}

// Returns at once; the histogram is built from the first selected picture in the background.
// Another click during a build replaces any request still waiting.
void HistogramPage::HUDButton16_Action() {
    if (!hasSelection()) {
        platform::MsgBox(QStringLiteral("No Image selected."));
        return;
    }
    if (window().PagePanel2()->Value() != 4) return;
    job_->request(firstSelectedImagePath());
}

// Takes the finished build on the GUI thread and opens the page's controls for it.
void HistogramPage::histogramBuilt(const HistogramResult& result) {
    const SettingsWindow& w = window();
    if (!result.effect) {
        // The page stays as it was: "No Histogram", or the histogram made before.
        platform::MsgBox(QStringLiteral("No histogram of \"%1\": %2")
                             .arg(QFileInfo(result.path).fileName(), result.error));
        // Leaves before any shared state is touched, so an earlier effect and its picture stay
        // usable together.
        return;
    }
    w.NoImageCanvas()->hide();
    w.histo()->show();
    // Picture and effect are replaced together and before the popup is set: its Change reads hg,
    // and the reset button applies hg to this reduced picture.
    GlobalProperties::HistpreviewImage = result.picture;
    GlobalProperties::hg = result.effect;
    // Back to the RGB view: its Change shows the RGB histogram with the new effect's ranges, and
    // the range events put the fields and all twelve kept ranges at 0..255.
    w.HUDPopupMenu1()->setListIndex(0);
    w.histo()->NotifyUpdatePreview();
    // The names must match those given in addControls, as each control is looked up by name.
    for (const char* name : kLevelControls)
        w.findControl(QString::fromLatin1(name))->show();
    // Set last, once the effect, the ranges and the controls are all in place.
    GlobalProperties::histrogramIniDone = true;
}

} // namespace settings
