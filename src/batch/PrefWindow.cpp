/*
 * Builds the preferences window on the first request and keeps it until the program quits, so that
 * its check boxes serve as the store for the switches. instance() creates it hidden, showWindow()
 * places it once and brings it to the front, and closeEvent() turns a close into a hide.
 * PrefKeepOriginalData is also copied to GlobalProperties whenever it toggles; the other three
 * live in their boxes alone.
 */
#include "batch/PrefWindow.h"

#include "core/AppHooks.h"
#include "core/GlobalProperties.h"
#include "core/Translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>

namespace {
// Turns null by itself when the window is deleted, so exists() then answers false instead of
// leaving a dangling pointer. A later instance() would build a new window with its switches off.
QPointer<PrefWindow> gInstance;
} // namespace

PrefWindow* PrefWindow::instance() {
    if (!gInstance) {
        gInstance = new PrefWindow;
        // Freed with the program, after the last window that could read it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, gInstance.data(), &QObject::deleteLater);
    }
    return gInstance;
}

bool PrefWindow::exists() {
    return !gInstance.isNull();
}

// CustomizeWindowHint drops the default decorations, leaving just the title, close and minimise
// hints given here, which suits a window of fixed size.
PrefWindow::PrefWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("PrefWindow");
    setWindowTitle(Translations::_Preferences());
    setFixedSize(487, 174);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName("PagePanel1");
    PagePanel1->setGeometry(0, 0, 487, 178);
    auto* page = new QWidget;
    PagePanel1->addWidget(page);
    PagePanel1->addWidget(new QWidget);
    PagePanel1->setCurrentIndex(0);

    Label2 = new QLabel(Translations::_WhenFinished(), page);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setGeometry(0, 17, 144, 26);

    // Each box is a child of the page, which owns it. The name becomes its objectName, so it can
    // be found by name.
    auto box = [page](const char* name, const QString& caption, int top) {
        auto* b = new QCheckBox(caption, page);
        b->setObjectName(name);
        b->setGeometry(150, top, 317, 19);
        return b;
    };
    PrefSoundWhenFinished = box("PrefSoundWhenFinished", Translations::_PrefSoundWhenFinished(), 21);
    PrefOpenInFinder = box("PrefOpenInFinder", Translations::_OpeninFinder(), 49);
    PrefMovetotrash = box("PrefMovetotrash", Translations::_MoveOriginalTrash(), 77);

    Separator1 = new QFrame(page);
    Separator1->setObjectName("Separator1");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(20, 105, 447, 10);
    Separator1->setEnabled(false);

    PrefKeepOriginalData =
        box("PrefKeepOriginalData", QStringLiteral("Keep Original File Creation/Modification Date"), 121);
    // toggled comes from setChecked() as well as from a click, so a loaded preference reaches
    // GlobalProperties too. It comes only on a change: setting the state the box already has
    // leaves GlobalProperties as it was.
    connect(PrefKeepOriginalData, &QCheckBox::toggled, this, &PrefWindow::PrefKeepOriginalData_Action);

    setTabOrder(PrefSoundWhenFinished, PrefOpenInFinder);
    setTabOrder(PrefOpenInFinder, PrefMovetotrash);
    setTabOrder(PrefMovetotrash, PrefKeepOriginalData);
}

void PrefWindow::PrefKeepOriginalData_Action() {
    GlobalProperties::PrefKeepOriginalData = PrefKeepOriginalData->isChecked();
}

void PrefWindow::showWindow() {
    // Done for the first showing only, so a window the user has moved comes back where it was
    // left.
    if (!placed_) {
        placed_ = true;
        QWidget* front = QApplication::activeWindow();
        const QRect over = front && front != this ? front->frameGeometry()
                                                  : (screen() ? screen()->availableGeometry() : QRect());
        // Centres by the top left corner: over a 1000 by 800 frame at 0,0 the centre is 499,399,
        // and taking off 243 and 87 gives 256,312. With neither an active window nor a screen the
        // rectangle is invalid and the placing is left to the window system.
        if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void PrefWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides, so the switches outlive the window, unless the program quits.
    if (AppHooks::isQuitting()) {
        event->accept();
        return;
    }
    // An ignored close leaves the widget as it is, so it has to be hidden by hand.
    event->ignore();
    hide();
}
