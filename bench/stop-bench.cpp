// How long the output sheet stays after Stop on large photos: the whole program, a folder of
// 20-megapixel photos (and one cut-off file, so each batch ends with a report) dropped on the
// main window, converted into one PDF (or one JPEG each), and Stop pressed in the sheet at given
// times after the batch started. Prints, per round, the time from Stop to the sheet's end and to
// the engine's, and what the batch kept. Run by hand (not part of the tests), under a window
// manager for the picture:
//   build/bench/stop-bench [--photos N] [--size WxH] [--after MS[,MS...]] [--jpeg] [--jobs N]
//                          [--dir FOLDER] [--shot FILE]
// FOLDER keeps the generated photos between runs; FILE gets a picture of the screen at the end
// of the last round (the report up, the sheet gone).
#include "EventLoopWait.h"
#include "app/BatchEnd.h"
#include "app/MainWindow.h"
#include "app/NSToolbarMain.h"
#include "app/StartUp.h"
#include "app/ToolbarButtons.h"
#include "app/Vantrell.h"
#include "batch/BatchHooks.h"
#include "batch/BatchLinks.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "core/FileList.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"

#include "app/DropEvents.h"    // tests/app
#include "app/PhotoFixtures.h" // tests/app

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using eventwait::settle;
// Every 2 ms: the times from Stop to the sheet's end are what this measures.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return eventwait::waitFor(done, timeoutMs, 2);
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    imaging::ensureVips();
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    StartUp::_ApplicationAddMenuHandlers();
    if (!app.Event_Open()) return 1;
    batch::installLinks();

    int count = 12, w = 5472, h = 3648, jobs = 0;
    QList<int> after{1000, 3600, 6000};
    bool jpeg = false;
    QString keep, shot;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--photos" && more) {
            count = args[++i].toInt();
        } else if (args[i] == "--size" && more) {
            const QStringList wh = args[++i].split('x');
            w = wh.value(0).toInt();
            h = wh.value(1).toInt();
        } else if (args[i] == "--after" && more) {
            after.clear();
            for (const QString& ms : args[++i].split(','))
                after << ms.toInt();
        } else if (args[i] == "--jobs" && more) {
            jobs = args[++i].toInt();
        } else if (args[i] == "--jpeg") {
            jpeg = true;
        } else if (args[i] == "--dir" && more) {
            keep = args[++i];
        } else if (args[i] == "--shot" && more) {
            shot = args[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }

    QTemporaryDir work;
    const QString photos = QDir(keep.isEmpty() ? work.path() : keep)
                               .filePath(QStringLiteral("Roll %1 %2x%3").arg(count).arg(w).arg(h));
    if (QDir(photos).entryList(QDir::Files).size() != count + 1) {
        QElapsedTimer made;
        made.start();
        photofixtures::writeCopies(photos, count, w, h);
        photofixtures::writeDamaged(QDir(photos).filePath("IMG_9999 broken download.JPG"), w, h);
        std::printf("made %d photos of %dx%d in %lld ms\n", count + 1, w, h, made.elapsed());
    }
    const QString out = work.filePath("Converted");
    QDir().mkpath(out);
    batch::batchHooks().chooseFolder = [&](QWidget*, const QString&, const QString&, const QString&) {
        return out;
    };
    batch::batchHooks().engineMade = [jobs](encoderEngine& e) { e.jobCount = jobs; };
    BatchEnd::hooks().applicationActive = [] { return true; };
    PrefWindow::instance()->PrefMovetotrash->setChecked(false);
    PrefWindow::instance()->PrefOpenInFinder->setChecked(false);

    MainWindow* main = MainWindow::instance();
    main->resize(1000, 620);
    settle(300);
    std::unique_ptr<QMimeData> mime(droptest::filesMime({photos}));
    droptest::sendDrop(main, mime.get(), QPoint(400, 300));
    waitFor([&] { return main->files()->count() == count + 1; }, 600000);
    settle(700);

    SettingsWindow* settings = SettingsWindow::instance();
    settings->encodeFormat()->setListIndex(jpeg ? 1 : 10);
    settings->encodePDFSeperated()->setValue(!jpeg);
    StartSheet* sheet = StartSheet::instance();
    sheet->DestinationFolderName->clear();
    std::printf("%d photos of %.1f MP into %s, %s workers; Stop pressed in the sheet after:\n", count,
                w * double(h) / 1e6, jpeg ? "one JPEG each" : "one PDF",
                jobs > 0 ? qPrintable(QString::number(jobs)) : "one per core,");

    QElapsedTimer clock;
    clock.start();
    qint64 sheetGone = -1;
    QObject::connect(sheet, &StartSheet::sheetHidden, [&] { sheetGone = clock.elapsed(); });
    for (int round = 0; round < after.size(); ++round) {
        main->files()->setAllSubtitles(QString());
        for (const QString& f : QDir(out).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(out).filePath(f));
        main->MainToolbar()->BtConvert->Event_Action();
        if (!waitFor([&] { return sheet->isVisible(); }, 5000)) return 1;
        sheet->PushButton3->click();
        sheet->PushButton1->click();
        if (!waitFor([&] { return GlobalProperties::isConverting.load(); }, 60000)) return 1;
        const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
        const qint64 started = clock.elapsed();
        waitFor([&] { return clock.elapsed() - started >= after[round] || engine->processDone; }, 600000);
        if (engine->processDone) {
            std::printf("  %5d ms: the batch had ended already\n", after[round]);
            continue;
        }
        const int doneAtStop = GlobalProperties::fototeller.load();
        sheetGone = -1;
        const qint64 stop = clock.elapsed();
        sheet->PushButton4->click();
        qint64 engineEnd = -1;
        waitFor(
            [&] {
                if (engineEnd < 0 && engine->processDone) engineEnd = clock.elapsed();
                return sheetGone >= 0 && engineEnd >= 0;
            },
            600000);
        int marked = 0;
        for (const FileList::Entry& e : main->files()->entries())
            marked += FileList::isReady(e.subtitle) ? 1 : 0;
        const int taken = int(engine->outcomes().size());
        QString kept;
        if (jpeg) {
            kept = QStringLiteral("%1 JPEGs").arg(QDir(out).entryList({"*.jpg"}, QDir::Files).size());
        } else {
            const QStringList docs = QDir(out).entryList({"*.pdf"}, QDir::Files);
            kept = docs.isEmpty() ? QStringLiteral("no document")
                                  : QStringLiteral("%1 pages").arg(pdfPages(QDir(out).filePath(docs[0])));
        }
        std::printf("  %5d ms: sheet gone %5lld ms after Stop, engine ended %5lld ms after; "
                    "%d converted at Stop, %d taken up, %d marked, %s\n",
                    after[round], sheetGone - stop, engineEnd - stop, doneAtStop, taken, marked,
                    qPrintable(kept));
        const bool last = round + 1 == after.size();
        settle(last && !shot.isEmpty() ? 1500 : 300);
        if (last && !shot.isEmpty()) {
            QPixmap screen = main->screen()->grabWindow(0);
            screen.save(shot);
            std::printf("saved %s\n", qPrintable(shot));
        }
        if (BatchReport* report = BatchReport::current()) report->accept();
    }
    return 0;
}
