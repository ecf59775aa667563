/*
 * Lays out the metadata controls and builds the date picker with its own stepper. The picker does
 * not exist after addControls(): that only gives the host a GetView callback, and ViewHost::open()
 * calls it. From then on the date flows one way, from the widget through dateTimeChanged into
 * GlobalProperties.
 */
#include "settings/TagsPage.h"

#include "core/GlobalProperties.h"
#include "core/Translations.h"
#include "settings/ControlKinds.h"
#include "settings/SettingsWindow.h"
#include "settings/ViewHost.h"
#include "widgets/HUDStyle.h"

#include <QDateTimeEdit>
#include <QMouseEvent>
#include <QPainter>

namespace settings {

namespace {

// Fixes the panel and page for the whole table, so that the entries below give only left, top,
// width and height.
Place tags(int l, int t, int w, int h) {
    return onPage("PagePanel3", 1, l, t, w, h);
}

// The picker's stepper in the HUD look: light arrows on a dark rounded key; the upper half steps
// the chosen part of the date up, the lower half down.
class DateStepper : public QWidget {
public:
    // The picker is both the parent and the target, so Qt deletes the stepper along with it and
    // picker_ stays valid for the stepper's lifetime.
    explicit DateStepper(QDateTimeEdit* picker) : QWidget(picker), picker_(picker) {
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(205, 205, 205, 170), 1.0));
        p.setBrush(QColor(40, 40, 40, 215));
        // The outline is one unit wide and centred on its path; the half-unit inset keeps its
        // outer edge inside the widget.
        p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 235));
        const qreal cx = width() / 2.0, mid = height() / 2.0;
        p.drawPolygon(
            QPolygonF({QPointF(cx - 3, mid - 2), QPointF(cx + 3, mid - 2), QPointF(cx, mid - 5.5)}));
        p.drawPolygon(
            QPolygonF({QPointF(cx - 3, mid + 2), QPointF(cx + 3, mid + 2), QPointF(cx, mid + 5.5)}));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // An ignored press is passed on by Qt to the parent widget, here the picker.
        if (event->button() != Qt::LeftButton) return event->ignore();
        // With a height of 21 the split is at 10.5: a press at y 10 steps up, one at y 11 steps
        // down.
        if (event->position().y() < height() / 2.0)
            picker_->stepUp();
        else
            picker_->stepDown();
    }

private:
    QDateTimeEdit* picker_;
};

} // namespace

void TagsPage::addControls(ControlTable& t) {
    background(t, "HUDBackground5", tags(193, 428, 150, 28));
    label(t, "Label30", tags(20, 70, 58, 17), Translations::_Misc(), LabelFont::SystemBold);
    line(t, "HUDLine3", tags(72, 74, 308, 13));
    checkbox(t, "encodeEXIF", tags(80, 98, 287, 21), Translations::_Copymetadata(), true);
    label(t, "Label46", tags(20, 124, 67, 17), Translations::_MetadataRemove(), LabelFont::SystemBold);
    line(t, "HUDLine18", tags(90, 128, 290, 13));
    // Each row's top is written out, because the spacing is not even: 27 between rows, but 26
    // before the last.
    const struct {
        const char* name;
        QString caption;
        int top;
    } removals[] = {
        {"encoderemoveEXIF", Translations::_RemoveEXIF(), 153},
        {"encoderemoveGPS", Translations::_RemoveGPS(), 180},
        {"encoderemoveCIFF", Translations::_RemoveCIFF(), 207},
        {"encoderemoveDNG", Translations::_RemoveDNG(), 234},
        {"encoderemoveGIF", Translations::_RemoveGIF(), 261},
        {"encoderemoveIPTC", Translations::_RemoveIPTC(), 288},
        {"encoderemoveJIFF", Translations::_RemoveJIFF(), 315},
        {"encoderemoveTIFF", Translations::_RemoveTIFF(), 341},
    };
    for (const auto& r : removals)
        checkbox(t, r.name, tags(80, r.top, 300, 21), r.caption, false);
    label(t, "Label47", tags(20, 370, 58, 17), Translations::_Edit(), LabelFont::SystemBold);
    line(t, "HUDLine19", tags(79, 374, 301, 13));
    checkbox(t, "encodereChangeDate", tags(80, 398, 287, 21), Translations::_setoriginaldate(), false);
    label(t, "Label48", tags(8, 428, 175, 17), Translations::_NewOriginalDate(), LabelFont::Small,
          Qt::AlignRight);
    t.add<ViewHost>("CocoaControlMBS1", tags(195, 426, 170, 23)).bind([this](ViewHost& host) {
        host.GetView = [this](ViewHost& h) { return CocoaControlMBS1_GetView(h); };
    });
}

QWidget* TagsPage::CocoaControlMBS1_GetView(ViewHost& host) {
    // Every call builds a new picker and points n3 at it. ViewHost deletes the previous picker
    // only after this returns, so n3 already names the new one by then.
    auto* picker = new QDateTimeEdit(&host);
    picker->setGeometry(0, 0, host.width(), host.height());
    window().n3 = picker;
    // Year, month, day, hours, minutes and seconds in a field with a stepper.
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    picker->setCalendarPopup(false);
    picker->setDateTime(QDateTime::currentDateTime());
    picker->setFrame(false);
    picker->setFont(hud::font(11));
    // White text straight on the dark page, with a stepper of the HUD look at the right.
    QPalette pal = picker->palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, QColor(120, 150, 200, 160));
    picker->setPalette(pal);
    picker->setAutoFillBackground(false);
    // Qt's own buttons are switched off because the DateStepper made next takes their place.
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* stepper = new DateStepper(picker);
    stepper->setObjectName(QStringLiteral("stepper"));
    // In a host of 170 x 23 this gives left 157, width 12 and height 21, which leaves one pixel
    // free at the top, right and bottom.
    stepper->setGeometry(host.width() - 13, 1, 12, host.height() - 2);
    // The engine thread reads the date from the shared mirror, never from the widget.
    GlobalProperties::setDateValue(picker->dateTime());
    // The connection is made after the first setDateTime(), so that value raised no call here and
    // had to be stored by hand above. With the picker as context object, the connection ends when
    // the picker is deleted.
    connect(picker, &QDateTimeEdit::dateTimeChanged, picker,
            [](const QDateTime& value) { GlobalProperties::setDateValue(value); });
    return picker;
}

} // namespace settings
