/*
 * Builds the specs for each kind of control. A helper adds the spec under its name and place, then
 * records lambdas that run later, when the window makes the control: `code` for captions, rows and
 * ranges, `values` for the designer state. The lambdas capture their arguments by copy, so a page
 * may pass temporaries.
 */
#include "settings/ControlKinds.h"

#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDLine.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDStyle.h"
#include "widgets/HUDTextField.h"

#include <QLabel>

namespace settings {

QFont labelFont(LabelFont font) {
    // The layout was made for a 13-point system font and an 11-point small one; DejaVu Sans runs
    // wider, so one pixel less keeps the captions inside their labels.
    QFont f = hud::font(font == LabelFont::Small ? 11 : 12);
    // Set on every call, so only SystemBold is bold whatever weight hud::font returned.
    f.setBold(font == LabelFont::SystemBold);
    return f;
}

SpecBuilder<QLabel> label(ControlTable& t, const QString& name, const Place& place, const QString& text,
                          LabelFont font, Qt::Alignment align) {
    return t.add<QLabel>(name, place)
        .code([text](QLabel& l) { l.setText(text); })
        .values([font, align](QLabel& l) {
            // Plain text keeps a caption containing characters such as < from being taken for rich
            // text.
            l.setTextFormat(Qt::PlainText);
            l.setFont(labelFont(font));
            l.setAlignment(align | Qt::AlignVCenter);
            QPalette p = l.palette();
            // Active and Inactive get the same white, so labels keep their colour when the window
            // loses focus. Disabled has its own entry, so setEnabled(false) alone greys the text
            // and no page has to recolour it.
            p.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Disabled, QPalette::WindowText, hud::captionColor(false));
            l.setPalette(p);
        });
}

SpecBuilder<HUDCheckbox> checkbox(ControlTable& t, const QString& name, const Place& place,
                                  const QString& caption, bool value) {
    return t.add<HUDCheckbox>(name, place)
        .code([caption](HUDCheckbox& c) { c.setCaption(caption); })
        .values([value](HUDCheckbox& c) {
            c.setPushed(false);
            c.setValue(value);
        });
}

SpecBuilder<HUDPopupMenu> popup(ControlTable& t, const QString& name, const Place& place,
                                const QStringList& rows) {
    // The rows travel as one string separated by carriage returns, so a row's own text must not
    // contain one: "Fade\rMono" becomes two rows.
    return t.add<HUDPopupMenu>(name, place)
        .code([rows](HUDPopupMenu& p) { p.setInitialValue(rows.join(QLatin1Char('\r'))); })
        .values([](HUDPopupMenu& p) {
            p.setListIndex(0);
            p.setIsActionEvent(false);
            p.setListCount(0);
            p.setActiveName(QString());
            p.setPushed(false);
        });
}

SpecBuilder<HUDSlider> slider(ControlTable& t, const QString& name, const Place& place, int maximum,
                              int value, bool centerMarker) {
    // The maximum goes in as a float although callers give whole numbers; the value stays an int.
    return t.add<HUDSlider>(name, place)
        .code([maximum](HUDSlider& s) { s.setMaximum(float(maximum)); })
        .values([value, centerMarker](HUDSlider& s) {
            s.setValue(value);
            s.setShowCenterMarker(centerMarker);
        });
}

SpecBuilder<HUDTextField> field(ControlTable& t, const QString& name, const Place& place, const QString& text,
                                const QString& mask) {
    // Unlike a label's text, the field's text is a designer value, so it is set in the later step,
    // together with the mask and before any handler is bound.
    return t.add<HUDTextField>(name, place).values([text, mask](HUDTextField& f) {
        f.setAlignment(Qt::AlignCenter);
        f.setText(text);
        f.setMask(mask);
    });
}

SpecBuilder<HUDButton> button(ControlTable& t, const QString& name, const Place& place,
                              const QString& caption) {
    return t.add<HUDButton>(name, place)
        .code([caption](HUDButton& b) { b.setCaption(caption); })
        .values([](HUDButton& b) { b.setPushed(false); });
}

SpecBuilder<HUDLine> line(ControlTable& t, const QString& name, const Place& place) {
    // No steps are added here, so the line gets only its place unless the caller extends the
    // returned builder.
    return t.add<HUDLine>(name, place);
}

SpecBuilder<HUDBackground> background(ControlTable& t, const QString& name, const Place& place) {
    return t.add<HUDBackground>(name, place);
}

} // namespace settings
