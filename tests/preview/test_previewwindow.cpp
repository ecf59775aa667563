// The preview window with the real settings window, driven by mouse events: the Preview button
// and its message, one hidden instance, the place beside the settings window, the sizes, the
// OFF/ON switch, the refresh every adjustment control causes (and the fields that cause none),
// superseded passes with the newest settings shown, settings the batch cannot follow, an
// unreadable file, the photo date of the file shown, and closing.

#include "TestWaits.h"
#include "preview/PreviewFixtures.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewSnapshot.h"
#include "preview/PreviewWindow.h"

#include "settings/Canvas.h"
#include "settings/EngineSources.h"
#include "settings/PageDialogs.h"
#include "settings/PagePanel.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsTestUtil.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/HistogramControl.h"
#include "widgets/HudTestUtil.h"

#include <QHash>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace previewtest;
using settingstest::Messages;

namespace {

// Waits until the preview has no render in work or waiting and its last picture is on the canvas.
bool settle(PreviewWindow* p) {
    return QTest::qWaitFor(
        [p] {
            return !p->scheduler().busy() && p->lastPicture().generation == p->scheduler().requestCount();
        },
        testwaits::kWorkMs);
}

// The mean of a picture's channels: brighter and darker show in it.
double meanLevel(const QImage& im) {
    double sum = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QRgb c = im.pixel(x, y);
            sum += qRed(c) + qGreen(c) + qBlue(c);
        }
    return sum / (3.0 * im.width() * im.height());
}

void select(const QString& path) {
    settings::hooks().hasSelection = [path] { return !path.isEmpty(); };
    settings::hooks().firstSelectedImagePath = [path] { return path; };
}

void click(QWidget* w, QPoint at = {5, 5}) {
    hudtest::press(w, at);
    hudtest::release(w, at);
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString photo_, tall_, undated_, broken_, watermark_, otherWatermark_;
    QString small_; // for the tests that count passes: each pass is cheap even on a busy machine
    SettingsWindow* w_ = nullptr;

    // The settings window fresh and shown on its adjustment side, the preview's hooks in place.
    SettingsWindow* freshSettings() {
        PreviewWindow::destroyInstance();
        settings::PreviewToggle::instance().setTogglePreview(false);
        w_ = settingstest::freshWindow();
        preview::installLinks();
        w_->PagePanel1()->setValue(1);
        w_->move(40, 30);
        w_->show();
        return w_;
    }

    // Settings under which a change of the control shows in the picture: the mode that reads it,
    // its watermark switched on.
    void prepareFor(SettingsWindow* w, const QString& control) {
        const QStringList sizes = {
            "encodeWidth",       "encodeHeight", "encodeScaleProportioneel", "encodeOnlyScaleDownwards",
            "encodeHeightFixed", "encodeUnit"};
        const QStringList crops = {"encodeCropPosX", "encodeCropPosY", "encodeCropWidth", "encodeCropHeight"};
        if (sizes.contains(control)) {
            w->encodeResolution()->setListIndex(1);
            w->encodeUnit()->setListIndex(0);
            w->encodeWidth()->setText("900");
            w->encodeHeight()->setText("500");
            // The height field is read with the ratio kept only when it is the given side.
            if (control == "encodeHeight") w->encodeScaleProportioneel()->setValue(false);
        } else if (crops.contains(control)) {
            w->encodeResolution()->setListIndex(2);
            w->encodeUnit()->setListIndex(0);
            for (auto [field, text] : {std::pair{w->encodeCropPosX(), "100"},
                                       {w->encodeCropPosY(), "80"},
                                       {w->encodeCropWidth(), "1200"},
                                       {w->encodeCropHeight(), "800"}})
                field->setText(text);
        } else if (control == "encodedpi" || control == "encodeNewDPI") {
            w->encodeResolution()->setListIndex(1);
            w->encodeUnit()->setListIndex(2); // inch: the density sets the pixels
            w->encodeWidth()->setText("3");
            w->encodeHeight()->setText("2");
            if (control == "encodeNewDPI") w->encodedpi()->setListIndex(1);
        } else if (control == "encodeRotateAngle") {
            w->encodeRotate()->setListIndex(4);
        }
        const QStringList imageMark = {"encodeImageWatermark", "VideoWaterMarkFile", "VideoWatermarkRotate"};
        if (imageMark.contains(control)) {
            w->VideoWaterMarkFile()->setText(watermark_);
            w->encodeImageWatermark()->setValue(true);
        } else if (watermarkPage(w)->isAncestorOf(w->findControl(control))) {
            w->encodeTextWatermark()->setValue(true);
            w->WatermarkTXT()->setText("Vantrell");
            w->WatermarkTextFontSize()->setListIndex(w->WatermarkTextFontSize()->ListCount() - 1);
        }
        if (control == "WatermarkPosLeft" || control == "WatermarkPosTop")
            w->VideoWatermarkPos()->setListIndex(0);
    }

    static QWidget* watermarkPage(SettingsWindow* w) { return w->PagePanel2()->page(2); }

    // What is typed into a field: a value the batch takes and that moves the picture.
    QString typedValue(const QString& field) const {
        static const QHash<QString, QString> values = {
            {"encodeWidth", "640"},     {"encodeHeight", "420"},     {"encodeCropPosX", "150"},
            {"encodeCropPosY", "90"},   {"encodeCropWidth", "1000"}, {"encodeCropHeight", "700"},
            {"encodeNewDPI", "150"},    {"encodeRotateAngle", "25"}, {"WatermarkTXT", "Lisbon 2014"},
            {"WatermarkPosLeft", "30"}, {"WatermarkPosTop", "40"},
        };
        if (field == "VideoWaterMarkFile") return otherWatermark_;
        return values.value(field, "7");
    }

    // The Preview button pressed with path selected; the preview once its picture is shown.
    PreviewWindow* openOn(const QString& path) {
        select(path);
        click(w_->HUDButton4(), QPoint(50, 9));
        PreviewWindow* p = PreviewWindow::existing();
        if (p && !settle(p)) QTest::qFail("the preview's picture never came", __FILE__, __LINE__);
        return p;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        photo_ = photoJpeg(tmp_.filePath("DSC_0193.jpg"), 1800, 1200);
        tall_ = photoJpeg(tmp_.filePath("panorama-upright.jpg"), 2400, 700, 6);
        small_ = photoJpeg(tmp_.filePath("IMG_2044.jpg"), 480, 320, 1);
        undated_ = tmp_.filePath("scan.png");
        photoPixels(900, 600).pngsave(undated_.toUtf8().constData());
        watermark_ = watermarkPng(tmp_.filePath("logo.png"));
        otherWatermark_ = watermarkPng(tmp_.filePath("logo-wide.png"), 420, 120);
        broken_ = tmp_.filePath("IMG_0001.jpg");
        QFile f(broken_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xff\xd8\xff\xe0 not the rest of a JPEG"));
        QVERIFY(!photo_.isEmpty() && !tall_.isEmpty() && !small_.isEmpty());
    }

    void cleanupTestCase() {
        PreviewWindow::destroyInstance();
        SettingsWindow::destroyInstance();
    }

    // Asking whether the preview is shown never makes it; a slider moved meanwhile renders
    // nothing; the accessor then gives one hidden window.
    void oneHiddenInstance() {
        SettingsWindow* w = freshSettings();
        w->encodeBrightness()->setValue(130);
        QVERIFY(!settings::previewVisible());
        QVERIFY(!PreviewWindow::existing());
        PreviewWindow* p = PreviewWindow::instance();
        QCOMPARE(PreviewWindow::instance(), p);
        QVERIFY(!p->isVisible());
        QCOMPARE(p->scheduler().requestCount(), quint64(0));
    }

    void previewButton_data() {
        QTest::addColumn<bool>("selected");
        QTest::newRow("nothing selected: the message, no window") << false;
        QTest::newRow("an image selected: shown with its picture") << true;
    }
    void previewButton() {
        QFETCH(bool, selected);
        freshSettings();
        Messages messages;
        PreviewWindow* p = openOn(selected ? photo_ : QString());
        if (!selected) {
            QCOMPARE(messages.shown, QStringList{"No image file selected to preview"});
            QVERIFY(!p || !p->isVisible());
            return;
        }
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->shownPath(), photo_);
        // 1800 wide: shown at a third.
        QCOMPARE(p->previewImage().size(), QSize(600, 400));
        QVERIFY2(p->message().isEmpty(), qPrintable(p->message()));
    }

    // Beside the settings window: to its right, level with its top; to its left when the right
    // has no room.
    void placedBesideTheSettingsWindow() {
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(photo_);
        QVERIFY(p);
        QVERIFY(p->frameGeometry().left() > w->frameGeometry().right());
        QCOMPARE(p->frameGeometry().top(), w->frameGeometry().top());
        QVERIFY(p->screen()->availableGeometry().contains(p->frameGeometry()));

        p->close();
        const QRect screen = w->screen()->availableGeometry();
        w->move(screen.right() - w->frameGeometry().width() + 1, screen.top());
        p = openOn(photo_);
        QVERIFY(p->frameGeometry().right() < w->frameGeometry().left());
    }

    // The canvas is the window's inside exactly; the window follows the picture, up to 800 wide,
    // and a tall picture's window fits the screen with the picture's aspect.
    void windowFitsThePictureAndTheScreen() {
        freshSettings();
        PreviewWindow* p = openOn(photo_);
        QCOMPARE(p->size(), QSize(600, 400));
        QCOMPARE(p->out()->geometry(), p->rect());
        QCOMPARE(p->out()->pictureRect(), p->rect());

        // 700 x 2400, taller than any screen here: rendered for the window that fits the screen,
        // and drawn at its own size.
        p = openOn(tall_);
        const QSize available = p->screen()->availableGeometry().size();
        QVERIFY(p->height() <= available.height() && p->width() <= available.width());
        QVERIFY(std::abs(double(p->width()) / p->height() - 700.0 / 2400.0) < 0.01);
        QCOMPARE(p->out()->geometry(), p->rect());
        QCOMPARE(p->previewImage().size(), p->size());
        QCOMPARE(p->out()->pictureRect().size(), p->previewImage().size());

        // Resized by hand: the picture keeps its aspect inside the canvas, centred.
        p->resize(400, 400);
        const QRect shown = p->out()->pictureRect();
        QCOMPARE(shown.height(), 400);
        QVERIFY(std::abs(shown.center().x() - 200) <= 1);
    }

    void windowSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("own size") << QSize(600, 400) << QSize(1600, 1000) << QSize(600, 400);
        QTest::newRow("800 wide stays") << QSize(800, 533) << QSize(1600, 1000) << QSize(800, 533);
        QTest::newRow("801 x 600 to 800 wide") << QSize(801, 600) << QSize(1600, 1000) << QSize(800, 599);
        QTest::newRow("1600 x 1000 to 800 x 500")
            << QSize(1600, 1000) << QSize(1600, 1000) << QSize(800, 500);
        QTest::newRow("taller than the screen") << QSize(700, 2400) << QSize(1600, 1000) << QSize(291, 1000);
        QTest::newRow("wide, low screen") << QSize(800, 600) << QSize(1600, 300) << QSize(400, 300);
        QTest::newRow("a sliver keeps the minimum") << QSize(3000, 20) << QSize(1600, 1000) << QSize(800, 64);
    }
    void windowSize() {
        QFETCH(QSize, picture);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(preview::windowSizeFor(picture, available), expected);
    }

    void placeBeside_data() {
        QTest::addColumn<QRect>("settings");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("expected");
        const QSize f(600, 430);
        QTest::newRow("right of it") << QRect(100, 50, 400, 570) << f << QPoint(508, 50);
        QTest::newRow("left when the right is full") << QRect(1100, 50, 400, 570) << f << QPoint(492, 50);
        // The window is then sized to that side.
        QTest::newRow("on the wider side when neither fits")
            << QRect(500, 50, 700, 570) << QSize(900, 430) << QPoint(0, 50);
        QTest::newRow("moved up to stay on the screen") << QRect(100, 800, 400, 570) << f << QPoint(508, 570);
    }
    void placeBeside() {
        QFETCH(QRect, settings);
        QFETCH(QSize, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(preview::placeBeside(settings, frame, QRect(0, 0, 1600, 1000)), expected);
    }

    // The side the preview is sized to never reaches into the settings window.
    void freeSide_data() {
        QTest::addColumn<QRect>("settings");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("right, it fits")
            << QRect(100, 50, 400, 570) << QSize(600, 430) << QRect(508, 0, 1092, 1000);
        QTest::newRow("left, the right is too narrow")
            << QRect(1100, 50, 400, 570) << QSize(600, 430) << QRect(0, 0, 1092, 1000);
        QTest::newRow("neither fits: the wider, left")
            << QRect(500, 50, 700, 570) << QSize(900, 430) << QRect(0, 0, 492, 1000);
        QTest::newRow("neither fits: the wider, right")
            << QRect(300, 50, 700, 570) << QSize(900, 430) << QRect(1008, 0, 592, 1000);
        QTest::newRow("no room on either side") << QRect(0, 0, 1600, 1000) << QSize(600, 430) << screen;
    }
    void freeSide() {
        QFETCH(QRect, settings);
        QFETCH(QSize, wanted);
        QFETCH(QRect, expected);
        const QRect side = preview::freeSide(settings, wanted, QRect(0, 0, 1600, 1000));
        QCOMPARE(side, expected);
        if (side != QRect(0, 0, 1600, 1000)) QVERIFY(!side.intersects(settings));
    }

    // The switch shows the picture without the adjustments and back; flipped while the preview
    // is hidden it renders nothing, and the next opening honours it.
    void switchShowsTheOriginal() {
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(photo_);
        const double plain = meanLevel(p->previewImage());
        w->encodeBrightness()->setValue(160);
        QVERIFY(settle(p));
        const double bright = meanLevel(p->previewImage());
        QVERIFY(bright > plain + 20);

        Canvas* toggle = w->control<Canvas>("Canvas1");
        click(toggle);
        QVERIFY(PreviewWindow::togglePreview());
        QVERIFY(settle(p));
        QVERIFY(std::abs(meanLevel(p->previewImage()) - plain) < 0.01);
        click(toggle);
        QVERIFY(settle(p));
        QVERIFY(std::abs(meanLevel(p->previewImage()) - bright) < 0.01);

        p->close();
        const quint64 before = p->scheduler().requestCount();
        click(toggle);
        QCOMPARE(p->scheduler().requestCount(), before);
        p = openOn(photo_);
        QVERIFY(std::abs(meanLevel(p->previewImage()) - plain) < 0.01);
    }

    // Each control the preview follows asks for one pass while it is shown, the watermark text,
    // file and position fields and the output page's fields included (one keystroke, one pass);
    // none asks while the preview is hidden.
    void refreshes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("passes");
        // Every slider, check box and popup of the Adjust, Sharp/Blur, Watermark and Effects
        // pages, as the window makes them.
        SettingsWindow* w = settingstest::freshWindow();
        int rows = 0;
        for (const QString& name : SettingsWindow::roster()) {
            QWidget* c = w->findControl(name);
            const bool kind = qobject_cast<HUDSlider*>(c) || qobject_cast<HUDCheckbox*>(c) ||
                              qobject_cast<HUDPopupMenu*>(c);
            for (int page = 0; page <= 3 && kind; ++page)
                if (w->PagePanel2()->page(page)->isAncestorOf(c)) {
                    QTest::newRow(qPrintable(name)) << name << 1;
                    ++rows;
                }
        }
        QCOMPARE(rows, 36); // 23 sliders, 8 check boxes, 5 popups
        QTest::newRow("histogram's update") << "histo" << 1;
        for (const char* f : {"WatermarkTXT", "WatermarkPosLeft", "encodeWidth", "encodeCropPosX"})
            QTest::newRow(f) << f << 1;
    }
    void refreshes() {
        QFETCH(QString, control);
        QFETCH(int, passes);
        SettingsWindow* w = freshSettings();
        // Every control enabled, so a click reaches each.
        w->encodeTextWatermark()->setValue(true);
        w->encodeImageWatermark()->setValue(true);
        PreviewWindow* p = openOn(small_);
        for (bool shown : {true, false}) {
            if (!shown) p->close();
            const quint64 before = p->scheduler().requestCount();
            QWidget* c = w->findControl(control);
            QVERIFY(c);
            if (auto* s = qobject_cast<HUDSlider*>(c)) {
                // One move of a drag: one new whole value.
                const QPointF to(shown ? s->width() / 3 : s->width() * 2 / 3, s->height() / 2);
                hudtest::press(s, to);
                hudtest::drag(s, to);
                hudtest::release(s, to);
            } else if (auto* b = qobject_cast<HUDCheckbox*>(c)) {
                click(b, QPoint(8, b->height() / 2));
            } else if (auto* m = qobject_cast<HUDPopupMenu*>(c)) {
                m->setListIndex(m->ListIndex() == 1 ? 2 : 1); // as a menu choice assigns it
            } else if (auto* h = qobject_cast<HistogramControl*>(c)) {
                h->NotifyUpdatePreview();
            } else if (auto* f = qobject_cast<HUDTextField*>(c)) {
                f->setFocus();
                QTest::keyClick(f, Qt::Key_1);
            }
            QCOMPARE(p->scheduler().requestCount() - before, quint64(shown ? passes : 0));
            QVERIFY(settle(p));
        }
    }

    // Every control of the output pages and of the watermark page that the batch reads, changed
    // by hand with the preview open: a pass follows, and its picture is the batch's output at the
    // canvas's size (within a mean of 1 level: the reduced copy's resampling).
    void everyBatchControlShowsWhatTheBatchWrites_data() {
        QTest::addColumn<QString>("control");
        SettingsWindow* w = settingstest::freshWindow();
        QWidget* outputPages = w->PagePanel1()->page(0);
        QWidget* watermarkPage = w->PagePanel2()->page(2);
        QStringList names;
        for (const settings::EngineSource& source : settings::engineSources()) {
            const QString name = QString::fromLatin1(source.control);
            QWidget* c = w->findControl(name);
            // Two fields of the engine read the size fields: one row each.
            if (!c || names.contains(name)) continue;
            if (outputPages->isAncestorOf(c) || watermarkPage->isAncestorOf(c)) names << name;
        }
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyBatchControlShowsWhatTheBatchWrites() {
        QFETCH(QString, control);
        SettingsWindow* w = freshSettings();
        prepareFor(w, control);
        PreviewWindow* p = openOn(photo_);
        QVERIFY(p && !p->previewImage().isNull());
        const quint64 before = p->scheduler().requestCount();
        QWidget* c = w->findControl(control);
        QVERIFY2(c->isEnabled() || control == "VideoWaterMarkFile", "enabled by the row's settings");
        settings::dialogHooks().chooseFile = [this](const QString&, const QString&, const QString&) {
            return otherWatermark_;
        };
        settings::dialogHooks().chooseColor = [](const QColor&, const QString&) {
            return QColor(40, 200, 90);
        };
        if (control == "VideoWaterMarkFile") {
            click(w->control<HUDButton>("ButtonWM"), QPoint(20, 10)); // the file comes from its dialog
        } else if (control == "WatermarkTextFontColor") {
            click(c); // the swatch opens the colour picker
        } else if (auto* s = qobject_cast<HUDSlider*>(c)) {
            const QPointF to(s->width() / 3, s->height() / 2);
            hudtest::press(s, to);
            hudtest::drag(s, to);
            hudtest::release(s, to);
        } else if (auto* b = qobject_cast<HUDCheckbox*>(c)) {
            click(b, QPoint(8, b->height() / 2));
        } else if (auto* m = qobject_cast<HUDPopupMenu*>(c)) {
            m->setListIndex((m->ListIndex() + 1) % m->ListCount()); // as a menu choice assigns it
        } else if (auto* f = qobject_cast<HUDTextField*>(c)) {
            f->setFocus();
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f, typedValue(control));
        }
        QVERIFY2(p->scheduler().requestCount() > before, "a pass followed");
        QVERIFY(settle(p));

        const preview::PreviewRequest asBatch = preview::currentRequest(photo_);
        QString reason;
        const QString output = engineOutput(asBatch.settings, asBatch.context, photo_,
                                            tmp_.filePath("batch-" + control), &reason);
        QVERIFY2(!output.isEmpty(), qPrintable(reason));
        const QImage shown = p->previewImage();
        const QImage expected = scaledScreenImage(output, shown.size());
        const Difference d = difference(shown, expected, 24);
        qInfo("%s: mean %.3f", qPrintable(control), d.mean);
        if (d.mean > 1.0) keepForInspection("control-" + control, shown, expected);
        QVERIFY2(d.mean <= 1.0, qPrintable(QString("mean difference %1").arg(d.mean)));
    }

    // A 54-megapixel photo of fine slanted stripes (a facade's): the canvas shows them averaged,
    // as the batch's output reduced by vips shows them, not the moiré of a picture drawn down
    // from a larger one.
    void fineStripesShowNoMoire() {
        using vips::VImage;
        const int W = 9000, H = 6000;
        VImage xy = VImage::xyz(W, H);
        // A period of about 2.6 pixels, slanted: far below anything the canvas can show.
        VImage stripes = ((xy[0] * 137.0 + xy[1] * 23.0).sin() * 110.0 + 128.0).cast(VIPS_FORMAT_UCHAR);
        VImage im = stripes.bandjoin(stripes * 0.8).bandjoin(stripes * 0.6).cast(VIPS_FORMAT_UCHAR);
        const QString facade = tmp_.filePath("DSC_9000_facade.jpg");
        im.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .jpegsave(facade.toUtf8().constData(), VImage::option()->set("Q", 95)->set("subsample_mode", 2));

        freshSettings();
        PreviewWindow* p = openOn(facade);
        QVERIFY(p && !p->previewImage().isNull());
        const QRect at = p->out()->pictureRect();
        const QImage canvas = p->out()->grab().toImage().copy(at);

        // The batch's output (the file itself here), reduced by vips to the canvas's picture.
        const VImage full = VImage::new_from_file(facade.toUtf8().constData());
        const VImage reduced =
            full.resize(double(at.width()) / W, VImage::option()->set("vscale", double(at.height()) / H));
        const QImage expected =
            QImage(static_cast<const uchar*>(reduced.copy_memory().data()), reduced.width(), reduced.height(),
                   reduced.width() * 3, QImage::Format_RGB888)
                .copy();
        const Difference d = difference(canvas, expected, 24);
        qInfo("stripes: mean %.3f, far %.3f %%", d.mean, d.far * 100);
        if (d.mean > 1.0 || d.far > 0.005) keepForInspection("stripes", canvas, expected);
        QVERIFY2(d.mean <= 1.0, qPrintable(QString("mean difference %1").arg(d.mean)));
        QVERIFY2(d.far <= 0.005, qPrintable(QString("%1 % of the pixels far apart").arg(d.far * 100)));
    }

    // A drag sends its values faster than passes end: none waits for a pass, the renders in
    // between are skipped or stopped, and the picture shown at the end is the newest value's.
    // Paced: each move comes while the render of the one before is in work, which it stops; a
    // stopped render leaves nothing behind that fails the next (the decode it read is kept).
    void newestSettingsWin_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<bool>("paced");
        for (const char* slider : {"encodeSharpenLuninance", "encodeSaturation"}) // full size; reduced
            for (bool paced : {false, true})
                QTest::newRow(qPrintable(QString("%1%2").arg(slider, paced ? ", paced" : "")))
                    << QString(slider) << paced;
    }
    void newestSettingsWin() {
        QFETCH(QString, slider);
        QFETCH(bool, paced);
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(photo_);
        HUDSlider* s = w->control<HUDSlider>(slider);
        const int startedBefore = p->scheduler().startedCount();
        const int stoppedBefore = p->scheduler().stoppedCount();
        const quint64 requestedBefore = p->scheduler().requestCount();
        hudtest::press(s, QPointF(2, 8));
        for (int x = 4; x <= s->width() - 2; x += paced ? 12 : 4) {
            const int started = p->scheduler().startedCount();
            const quint64 asked = p->scheduler().requestCount();
            hudtest::drag(s, QPointF(x, 8));
            // A move that gave no new value asks for nothing.
            if (paced && p->scheduler().requestCount() > asked)
                QVERIFY(QTest::qWaitFor([&] { return p->scheduler().startedCount() > started; },
                                        testwaits::kWorkMs));
        }
        hudtest::release(s, QPointF(s->width() - 2, 8));
        const quint64 requested = p->scheduler().requestCount() - requestedBefore;
        QVERIFY(requested > 8);
        QVERIFY(settle(p));
        if (paced)
            QVERIFY(p->scheduler().stoppedCount() > stoppedBefore);
        else
            QVERIFY(p->scheduler().startedCount() - startedBefore < int(requested));
        QCOMPARE(p->lastPicture().generation, p->scheduler().requestCount());
        QVERIFY2(!p->previewImage().isNull(), qPrintable(p->message()));
        QVERIFY2(p->message().isEmpty(), qPrintable(p->message()));

        // What the window shows is the render of the settings as they are now.
        preview::PreviewRenderer direct;
        preview::PreviewRequest r = preview::currentRequest(photo_);
        direct.render(r);
        const QImage expected = direct.render(r).image;
        QCOMPARE(difference(p->previewImage(), expected, 0).mean, 0.0);
    }

    // Settings the batch cannot follow leave the picture unscaled or uncropped, with the reason.
    void unusableSettings_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("cropLeft");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty size fields") << 1 << ""
                                           << "0"
                                           << "Resize skipped";
        QTest::newRow("zero size") << 1 << "0"
                                   << "0"
                                   << "Resize skipped";
        QTest::newRow("crop right of the picture") << 2 << "600"
                                                   << "5000"
                                                   << "leaves nothing";
    }
    void unusableSettings() {
        QFETCH(int, mode);
        QFETCH(QString, width);
        QFETCH(QString, cropLeft);
        QFETCH(QString, says);
        SettingsWindow* w = freshSettings();
        w->encodeResolution()->setListIndex(mode);
        w->encodeWidth()->setText(width);
        w->encodeHeight()->setText(width);
        w->encodeCropPosX()->setText(cropLeft);
        PreviewWindow* p = openOn(photo_);
        QCOMPARE(p->previewImage().size(), QSize(600, 400));
        QVERIFY2(p->message().contains(says), qPrintable(p->message()));
        // The canvas shows both.
        QVERIFY(!p->out()->grab().isNull());
    }

    // An unreadable file clears the picture before it and says why; nothing selected any more
    // leaves the preview as it was.
    void unreadableFileAndEmptySelection() {
        freshSettings();
        PreviewWindow* p = openOn(photo_);
        QVERIFY(!p->previewImage().isNull());
        p = openOn(broken_);
        QVERIFY(p->previewImage().isNull());
        QVERIFY(!p->message().isEmpty());
        const QImage shown = p->out()->grab().toImage();
        QVERIFY(!shown.isNull());

        p = openOn(photo_);
        select(QString());
        p->initialise();
        p->Update();
        QVERIFY(settle(p));
        QCOMPARE(p->shownPath(), photo_);
        QCOMPARE(p->previewImage().size(), QSize(600, 400));
    }

    // The Exif date comes from the file shown, whatever is selected when the pass runs.
    void photoDateOfTheFileShown() {
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(photo_);
        const QImage plain = p->previewImage();
        w->encodeTextWatermark()->setValue(true);
        w->encodeaddWatermarkDate()->setValue(true);
        QVERIFY(settle(p));
        const QImage dated = p->previewImage();
        QVERIFY(difference(dated, plain, 40).far > 0.001);
        select(undated_);                      // another file, without a date
        w->encodeAutoLevel()->setValue(false); // a check box assigned its value asks for a pass
        QVERIFY(settle(p));
        QCOMPARE(difference(p->previewImage(), dated, 0).mean, 0.0);
        select(QString());
        w->encodeAutoLevel()->setValue(false);
        QVERIFY(settle(p));
        QCOMPARE(difference(p->previewImage(), dated, 0).mean, 0.0);
    }

    // "Print EXIF date as text" on a file without a date: the preview shows the watermark text,
    // as the batch stamps it.
    void chosenDateOnAnUndatedFileShowsTheText() {
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(undated_);
        const QImage plain = p->previewImage();
        w->encodeTextWatermark()->setValue(true);
        w->WatermarkTXT()->setText("Hello");
        w->encodeAutoLevel()->setValue(false); // the text field refreshes nothing: a check box does
        QVERIFY(settle(p));
        const QImage typed = p->previewImage();
        QVERIFY(difference(typed, plain, 40).far > 0.001);
        w->encodeaddWatermarkDate()->setValue(true);
        QVERIFY(settle(p));
        QCOMPARE(difference(p->previewImage(), typed, 0).mean, 0.0);

        const preview::PreviewRequest asBatch = preview::currentRequest(undated_);
        QString reason;
        const QString output = engineOutput(asBatch.settings, asBatch.context, undated_,
                                            tmp_.filePath("batch-undated-date"), &reason);
        QVERIFY2(!output.isEmpty(), qPrintable(reason));
        const QImage shown = p->previewImage();
        const Difference d = difference(shown, scaledScreenImage(output, shown.size()), 24);
        QVERIFY2(d.mean <= 1.0, qPrintable(QString("mean difference %1").arg(d.mean)));
    }

    // Closing hides and keeps the window; moves meanwhile render nothing; Preview shows it again.
    void closingOnlyHides() {
        SettingsWindow* w = freshSettings();
        PreviewWindow* p = openOn(photo_);
        p->close();
        QVERIFY(!p->isVisible());
        QCOMPARE(PreviewWindow::existing(), p);
        const quint64 before = p->scheduler().requestCount();
        w->encodeBrightness()->setValue(40);
        QCOMPARE(p->scheduler().requestCount(), before);
        QCOMPARE(openOn(photo_), p);
        QVERIFY(p->isVisible());
        QVERIFY(!p->previewImage().isNull());
    }
};

int main(int argc, char** argv) {
    // A desktop-sized screen, as the windows are placed on one: 1600 x 1000.
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(
            R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestPreviewWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_previewwindow.moc"
