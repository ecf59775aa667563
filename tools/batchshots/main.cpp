// Pictures of the batch-control windows as a user sees them: the output sheet's two halves over a
// main window, the preferences window and the preset-name dialog.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tools/batchshots/vantrell_batchshots docs
#include "batch/GlobalProperties.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "batch/UserPresetWindow.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace {

void settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window with its frame as the screen shows it, else the widget alone.
void shoot(QWidget* w, const QString& path) {
    settle();
    QPixmap shot = w->screen()
                       ? w->screen()->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(),
                                                 w->frameGeometry().width(), w->frameGeometry().height())
                       : QPixmap();
    if (shot.isNull() || shot.width() < w->width()) shot = w->grab();
    shot.save(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    QWidget main;
    main.setWindowTitle("Vantrell");
    main.setGeometry(200, 120, 846, 472);
    main.setStyleSheet("background: #ececec;");
    main.show();

    StartSheet* sheet = StartSheet::instance();
    const QString pictures = platform::SpecialFolder::Pictures().posixPath();
    GlobalProperties::setOutputFolder(pictures);
    sheet->setDestinationPath(pictures);
    sheet->openForBatch(&main, 12);
    shoot(sheet, out + "/output-sheet-settings.png");

    // The progress half as the progress timer fills it during a batch.
    sheet->PagePanel1->move(-450, 0);
    sheet->ProgressBar1->setValue(5);
    sheet->ProgressLabrl->setText(QDir::homePath() + "/Pictures/Holiday/IMG_0412.JPG");
    sheet->ProgressLabrl1->setText(pictures + "/" + sheet->DestinationFolderName->text() + "/IMG_0412.png");
    shoot(sheet, out + "/output-sheet-progress.png");
    sheet->hide();

    PrefWindow* prefs = PrefWindow::instance();
    prefs->PrefOpenInFinder->setChecked(true);
    prefs->showWindow();
    shoot(prefs, out + "/preferences-window.png");
    prefs->hide();

    UserPresetWindow dialog(&main);
    dialog.userpresetfield->setText("Web 1200 px");
    dialog.show();
    shoot(&dialog, out + "/user-preset-dialog.png");
    return 0;
}
