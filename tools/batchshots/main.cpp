// Pictures of the batch-control windows as a user sees them: the output sheet's two halves over a
// main window, the preferences window, the preset-name dialog, and a real batch started while a
// dropped folder was still being scanned (its files wait in the label until the batch ends).
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tools/batchshots/vantrell_batchshots docs [sheet]
// "sheet" stops after the output sheet's pictures.
#include "EventLoopWait.h"
#include "app/DropScan.h"
#include "app/MainWindow.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "batch/UserPresetWindow.h"
#include "core/FileList.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "imaging/ImageSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <vips/vips8>

namespace {

void settle(int ms = 300) {
    eventwait::settle(ms);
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

    // A click into the folder field and a few keys, as a user tries to type a folder: the field
    // takes neither the focus nor the keys.
    QLineEdit* folder = sheet->DestinationPath;
    const QPoint in = folder->rect().center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(t, in, folder->mapToGlobal(in), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(folder, &click);
    }
    for (const QChar c : QStringLiteral("/tmp")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(folder, &key);
    }
    shoot(sheet, out + "/output-sheet-folder-clicked.png");
    if (argc > 2 && QByteArray(argv[2]) == "sheet") return 0;

    // The progress half as the progress timer fills it during a batch.
    sheet->PagePanel1->move(-450, 0);
    sheet->ProgressBar1->setValue(5);
    sheet->ProgressLabrl->setText(QDir::homePath() + "/Pictures/Holiday/IMG_0412.JPG");
    sheet->ProgressLabrl1->setText(pictures + "/" + sheet->DestinationFolderName->text() + "/IMG_0412.png");
    shoot(sheet, out + "/output-sheet-progress.png");
    sheet->PagePanel1->move(0, 0);
    sheet->PushButton2_Action(); // the sheet's Cancel

    PrefWindow* prefs = PrefWindow::instance();
    prefs->PrefOpenInFinder->setChecked(true);
    prefs->showWindow();
    shoot(prefs, out + "/preferences-window.png");
    prefs->hide();

    UserPresetWindow dialog(main);
    dialog.userpresetfield->setText("Web 1200 px");
    dialog.show();
    shoot(&dialog, out + "/user-preset-dialog.png");
    dialog.hide();

    // Large photos in the list, a folder of small ones dropped, Convert pressed while it is
    // scanned: the batch runs on the listed photos, the scanned files wait.
    QTemporaryDir tmp;
    imaging::ensureVips();
    const vips::VImage photo =
        (vips::VImage::xyz(4000, 3000)[0] * 0.05 + vips::VImage::gaussnoise(4000, 3000) + 60)
            .cast(VIPS_FORMAT_UCHAR);
    for (int i = 1; i <= 40; ++i) {
        const QString p = tmp.filePath(QStringLiteral("IMG_%1.JPG").arg(400 + i));
        photo.bandjoin({photo, photo}).jpegsave(p.toUtf8().constData());
        GlobalProperties::bestanden << p;
    }
    GlobalFunctions::processDroppedImages();
    QDir().mkpath(tmp.filePath("Roll"));
    const vips::VImage small = photo.extract_area(0, 0, 64, 48);
    for (int i = 0; i < 400; ++i)
        small.jpegsave(
            tmp.filePath(QStringLiteral("Roll/DSC%1.JPG").arg(i, 4, 10, QChar('0'))).toUtf8().constData());
    GlobalProperties::setOutputFolder(tmp.filePath("Out"));
    QDir().mkpath(tmp.filePath("Out"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(tmp.filePath("Roll"))});
    main->dropshield_DropObject(&mime);
    main->startBatchTimer_Action();
    if (!sheet->isVisible()) return 1;
    sheet->PushButton1->click();
    for (int wait = 0; wait < 600 && !(GlobalProperties::isConverting && !main->heldDrop().isEmpty() &&
                                       sheet->ProgressBar1->value() >= 1);
         ++wait)
        settle(20);
    // Shot at once: the batch goes on meanwhile.
    const QRect area = main->frameGeometry();
    sheet->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(out + "/batch-while-scanning.png");
    for (int wait = 0; wait < 600 && sheet->isVisible(); ++wait)
        settle(100);
    settle(500);
    return 0;
}
