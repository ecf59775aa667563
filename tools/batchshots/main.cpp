// Pictures of the batch-control windows as a user sees them: the output sheet's two halves over a
// main window, the preferences window and the preset-name dialog.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tools/batchshots/vantrell_batchshots docs
#include "app/MainWindow.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "batch/UserPresetWindow.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"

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

// The screen over the window's frame (and whatever lies on it), else the widget alone.
void shoot(QWidget* w, const QString& path, QRect area = {}) {
    settle();
    if (area.isNull()) area = w->frameGeometry();
    QPixmap shot =
        w->screen() ? w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
    if (shot.isNull() || shot.width() < w->width()) shot = w->grab();
    shot.save(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    FileTypes1::_Initialize();
    MainWindow* main = MainWindow::instance(); // sets the output folder and shows it in the sheet
    const QString pictures = GlobalProperties::outputFolder();
    StartSheet* sheet = StartSheet::instance();
    sheet->openForBatch(main, 12);
    // The sheet over the top of the main window, as the user sees it.
    const QRect over = main->frameGeometry().adjusted(0, 0, 0, -main->frameGeometry().height() + 300);
    shoot(sheet, out + "/output-sheet-over-main-window.png", over);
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

    UserPresetWindow dialog(main);
    dialog.userpresetfield->setText("Web 1200 px");
    dialog.show();
    shoot(&dialog, out + "/user-preset-dialog.png");
    return 0;
}
