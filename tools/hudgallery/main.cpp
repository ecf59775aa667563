// vantrell_hudgallery [OUT.png]: shows one of each HUD control on a dark HUD panel; with a file name
// it saves a picture of the window and quits.
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDLine.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/ViewAlpha.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("HUD controls");
    window.resize(380, 300);
    window.setStyleSheet("background-color: rgb(38, 38, 40);");

    auto* on = new HUDCheckbox(&window);
    on->setCaption("Keep Aspect Ratio");
    on->setGeometry(20, 20, 200, 20);
    on->setValue(true);
    auto* off = new HUDCheckbox(&window);
    off->setCaption("Copy metadata (disabled, dimmed)");
    off->setGeometry(20, 46, 300, 20);
    off->setEnabled(false);
    widgets::setViewAlpha(off, 0.8);

    auto* line = new HUDLine(&window);
    line->setGeometry(20, 70, 340, 13);

    auto* slider = new HUDSlider(&window);
    slider->setMaximum(100);
    slider->setValue(80);
    slider->setGeometry(20, 90, 138, 19);
    auto* centred = new HUDSlider(&window);
    centred->setMaximum(200);
    centred->setShowCenterMarker(true);
    centred->setValue(60);
    centred->setGeometry(190, 90, 139, 19);

    auto* popup = new HUDPopupMenu(&window);
    popup->setInitialValue("Same as original\rJPEG\rPNG\rTIFF");
    popup->setListIndex(1);
    popup->setGeometry(20, 125, 120, 20);
    auto* popupOff = new HUDPopupMenu(&window);
    popupOff->setInitialValue("Pixels\rPercent");
    popupOff->setGeometry(190, 125, 100, 20);
    popupOff->setEnabled(false);

    auto* background = new HUDBackground(&window);
    background->setGeometry(20, 160, 62, 22);
    auto* field = new HUDTextField(background);
    field->setGeometry(1, 1, 60, 20);
    field->setText("1200");
    field->setMask("######");

    auto* button = new HUDButton(&window);
    button->setCaption("Preview");
    button->setGeometry(190, 160, 90, 20);
    auto* wide = new HUDButton(&window);
    wide->setCaption("Update Histogram");
    wide->setGeometry(20, 200, 160, 20);

    auto* line2 = new HUDLine(&window);
    line2->setGeometry(20, 235, 340, 12);

    for (auto* b : {on, off})
        b->open();
    slider->open();
    centred->open();
    popup->open();
    popupOff->open();
    field->open();
    window.show();

    if (argc > 1) {
        const QString out = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(300, &window, [&window, out] {
            window.grab().save(out);
            QApplication::quit();
        });
    }
    return app.exec();
}
