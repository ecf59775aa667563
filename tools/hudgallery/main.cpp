// vantrell_hudgallery [OUT.png]: every HUD control in its states (off, on, pushed, disabled and
// dimmed) on a dark HUD panel; with a file name it saves a picture of the window and quits.
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDLine.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/ViewAlpha.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

// A small grey note under a control, saying which state it shows.
void note(QWidget* parent, const QString& text, int x, int y) {
    // The label belongs to parent, which deletes it. It needs its own style sheet because the
    // window's background colour has no selector and so passes down to child widgets; transparent
    // keeps the label from painting a box over what lies behind it.
    auto* l = new QLabel(text, parent);
    QFont f("DejaVu Sans");
    f.setPixelSize(9);
    l->setFont(f);
    l->setStyleSheet("color: rgb(150, 150, 150); background: transparent;");
    l->setGeometry(x, y, 150, 12);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("HUD controls");
    window.resize(560, 360);
    window.setStyleSheet("background-color: rgb(38, 38, 40);");
    // Controls gathered in these lists get their open() call near the end, once their values,
    // states and geometry are set.
    QList<HUDCheckbox*> boxes;
    QList<HUDSlider*> sliders;
    QList<HUDPopupMenu*> popups;

    // Check boxes: off, on, pushed, disabled, dimmed as on the watermark page.
    const struct {
        const char* caption;
        bool value, pushed, enabled;
        // A row with alpha 1 skips setViewAlpha altogether, so just the two disabled rows are
        // dimmed.
        double alpha;
        const char* state;
    } boxRows[] = {{"Keep Aspect Ratio", false, false, true, 1, "off"},
                   {"Keep Aspect Ratio", true, false, true, 1, "on"},
                   {"Scale Down Only", false, true, true, 1, "pushed"},
                   {"Copy all Tag data", true, false, false, 0.8, "disabled, 80 %"},
                   {"Add Text Watermark", true, false, false, 0.7, "disabled, 70 %"}};
    int y = 16;
    for (const auto& r : boxRows) {
        auto* b = new HUDCheckbox(&window);
        b->setCaption(r.caption);
        b->setGeometry(20, y, 170, 20);
        b->setValue(r.value);
        b->setPushed(r.pushed);
        b->setEnabled(r.enabled);
        if (r.alpha < 1) widgets::setViewAlpha(b, r.alpha);
        note(&window, r.state, 200, y + 5);
        boxes << b;
        // Five rows from 16 in steps of 26 put the last box at 120 and leave y at 146, so the line
        // below spans 148 to 161, clear of the popups at 175.
        y += 26;
    }

    auto* line = new HUDLine(&window);
    line->setGeometry(20, y + 2, 520, 13);

    // Sliders: plain, with the centre marker, disabled and dimmed.
    int x = 300;
    y = 16;
    for (int i = 0; i < 3; ++i) {
        auto* s = new HUDSlider(&window);
        // The middle slider stands at 100 of 200, exactly half, so its knob can be compared with
        // the centre marker; the other two stand at 70 of 100.
        s->setMaximum(i == 1 ? 200 : 100);
        s->setShowCenterMarker(i == 1);
        s->setValue(i == 1 ? 100 : 70);
        s->setGeometry(x, y, 139, 19);
        if (i == 2) {
            s->setEnabled(false);
            widgets::setViewAlpha(s, 0.8);
        }
        note(&window, i == 0 ? "slider" : i == 1 ? "centre marker" : "disabled, 80 %", x + 150, y + 5);
        sliders << s;
        y += 30;
    }

    // Popups: plain, pushed, disabled and dimmed.
    y = 175;
    const char* popupNotes[] = {"popup", "pushed", "disabled, 80 %"};
    for (int i = 0; i < 3; ++i) {
        auto* p = new HUDPopupMenu(&window);
        // Carriage returns separate the rows. Counting from zero, index 1 + i shows JPEG, PNG and
        // TIFF in turn, so the rows must be filled in first.
        p->setInitialValue("Same as original\rJPEG\rPNG\rTIFF");
        p->setListIndex(1 + i);
        // Columns start at 20, 195 and 370. The step of 175 leaves room for the 150-pixel notes,
        // which are wider than the popups.
        p->setGeometry(20 + i * 175, y, 120, 20);
        p->setPushed(i == 1);
        if (i == 2) {
            p->setEnabled(false);
            widgets::setViewAlpha(p, 0.8);
        }
        note(&window, popupNotes[i], 20 + i * 175, y + 24);
        popups << p;
    }

    // Buttons: plain, pushed, disabled and dimmed.
    y = 230;
    const char* buttonNotes[] = {"button", "pushed", "disabled, 80 %"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new HUDButton(&window);
        b->setCaption(i == 0 ? "Preview" : i == 1 ? "Update Histogram" : "Set Pos");
        b->setGeometry(20 + i * 175, y, 140, 20);
        b->setPushed(i == 1);
        if (i == 2) {
            b->setEnabled(false);
            widgets::setViewAlpha(b, 0.8);
        }
        note(&window, buttonNotes[i], 20 + i * 175, y + 24);
    }

    // A text field on its background tile, and one dimmed.
    y = 285;
    for (int i = 0; i < 2; ++i) {
        auto* background = new HUDBackground(&window);
        background->setGeometry(20 + i * 175, y, 62, 22);
        // The field is a child of its tile, inset by one pixel on each side (60 x 20 inside 62 x
        // 22). Disabling the tile below therefore disables the field too, while the note, a child
        // of the window, stays enabled.
        auto* field = new HUDTextField(background);
        field->setGeometry(1, 1, 60, 20);
        field->setText(i == 0 ? "1200" : "72");
        field->setMask("######");
        if (i == 1) {
            background->setEnabled(false);
            widgets::setViewAlpha(background, 0.8);
        }
        note(&window, i == 0 ? "text field" : "disabled, 80 %", 20 + i * 175, y + 26);
        field->open();
    }

    auto* line2 = new HUDLine(&window);
    line2->setGeometry(20, 330, 520, 12);

    for (auto* b : boxes)
        b->open();
    for (auto* s : sliders)
        s->open();
    for (auto* p : popups)
        p->open();
    window.show();

    if (argc > 1) {
        const QString out = QString::fromLocal8Bit(argv[1]);
        // The timer can fire only once app.exec() runs, which gives the window 300 ms to be laid
        // out and painted before the grab. The path is copied into the lambda because out goes out
        // of scope before then; window outlives the event loop, so a reference is enough.
        QTimer::singleShot(300, &window, [&window, out] {
            window.grab().save(out);
            QApplication::quit();
        });
    }
    return app.exec();
}
