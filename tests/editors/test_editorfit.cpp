// How the editors fit a laptop's screen: the crop editor's strip of labels and check box at every
// width (each text whole, nothing overlapping, the strip growing a row only where it must), the
// widest editor whose height fits a room when a narrow window has a higher strip, where an editor
// opens beside a settings window framed by a window manager on screens of 1024 and 1366 pixels,
// and the real crop editor's controls at the widths it takes (at 462 pixels its check box was cut
// to "Keep Aspect Rat").
#include "EditorTestUtil.h"
#include "TestScreens.h"
#include "TestWaits.h"

#include "editors/CropStrip.h"
#include "editors/EditorPlacement.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace editors;
using namespace editortest;

Q_DECLARE_METATYPE(editors::CropStripSizes)

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window manager's frame on a laptop with openbox: a 20-pixel title bar, thin borders.
const QMargins kFrame(1, 20, 1, 5);
// The texts of the DejaVu fonts the editors use.
const CropStripSizes kTexts{92, 150};

} // namespace

class TestEditorFit : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void cleanup() {
        if (CropWindow* c = CropWindow::existing()) delete c;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }

    void stripShowsEveryControlWhole_data() {
        QTest::addColumn<CropStripSizes>("sizes");
        QTest::newRow("the editors' fonts") << kTexts;
        QTest::newRow("the designed places' widths") << CropStripSizes{123, 184};
        QTest::newRow("a wide system font") << CropStripSizes{140, 230};
    }
    void stripShowsEveryControlWhole() {
        QFETCH(CropStripSizes, sizes);
        const int least = cropStripMinimumWidth(sizes);
        int before = std::numeric_limits<int>::max();
        for (int width = least; width <= 900; ++width) {
            const CropStripLayout l = cropStrip(width, sizes);
            const QString at = QStringLiteral("at %1").arg(width);
            QVector<QRect> all(l.labels.begin(), l.labels.end());
            all << l.keepRatio;
            for (int i = 0; i < all.size(); ++i) {
                const QRect& r = all[i];
                QVERIFY2(r.left() >= 0 && r.right() < width && r.top() >= 0 && r.bottom() < l.height,
                         qPrintable(at + ": " + rectText(r) + " outside the strip"));
                QVERIFY2(r.width() >= (i < 4 ? sizes.label : sizes.box), qPrintable(at + ": " + rectText(r)));
                for (int j = 0; j < i; ++j)
                    QVERIFY2(!r.intersects(all[j]),
                             qPrintable(at + ": " + rectText(r) + " over " + rectText(all[j])));
            }
            // Pos X above Pos Y, Width above Height.
            QVERIFY(l.labels[0].bottom() < l.labels[1].top() && l.labels[2].bottom() < l.labels[3].top());
            // Wider, the strip is never higher: the editor's height only grows with its width.
            QVERIFY2(l.height <= before, qPrintable(at));
            before = l.height;
        }
        // Where everything fits beside each other, the strip is the designed 50 pixels.
        QCOMPARE(cropStrip(900, sizes).height, 50);
        QVERIFY(cropStrip(least, sizes).height > 50);
    }

    void designedPlacesAtTheDesignedWidth() {
        const CropStripLayout l = cropStrip(600, kTexts);
        QCOMPARE(l.labels[0], QRect(20, 2, 123, 21));
        QCOMPARE(l.labels[3], QRect(170, 25, 140, 21));
        QCOMPARE(l.keepRatio, QRect(352, 5, 184, 24));
        QCOMPARE(l.height, 50);
    }

    // The widest width whose client height fits, found by trying every width.
    void widestWidthThatFits_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("room");
        QTest::newRow("portrait 2:3 on a laptop") << 2.0 / 3.0 << QSize(600, 715);
        QTest::newRow("tall 1:3 where the strip grows") << 1.0 / 3.0 << QSize(600, 715);
        QTest::newRow("tall 1:2.4 at the strip's step") << 1.0 / 2.4 << QSize(400, 935);
        QTest::newRow("landscape 3:2, narrow room") << 1.5 << QSize(310, 700);
    }
    void widestWidthThatFits() {
        QFETCH(double, ratio);
        QFETCH(QSize, room);
        const Strip strip = cropStripOf(kTexts);
        int widest = 0;
        for (int w = strip.minimumWidth; w <= room.width(); ++w)
            if (clientSizeAt(w, ratio, strip).height() <= room.height()) widest = w;
        QCOMPARE(widthWithin(room.width(), ratio, strip, room), widest);
        const QSize fitted = fittedClientSize(ratio, strip, 600, room);
        QCOMPARE(fitted.width(), widest);
        QVERIFY(fitted.height() <= room.height());
    }

    // Beside a framed settings window on laptop screens, with or without the preview on one
    // side: the editor keeps off the settings window wherever a side has room for a 300-pixel
    // canvas, its frame inside the available area.
    void besideTheSettingsWindow_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("settingsLeft");
        QTest::addColumn<int>("preview"); // 0 none, 1 right of it, -1 left of it
        QTest::addColumn<bool>("crop");
        for (bool crop : {true, false}) {
            const char* editor = crop ? "crop editor" : "watermark-position editor";
            QTest::addRow("1024, settings centred, %s", editor) << QRect(0, 0, 1024, 740) << 311 << 0 << crop;
            QTest::addRow("1024, preview right, %s", editor) << QRect(0, 0, 1024, 740) << 311 << 1 << crop;
            QTest::addRow("1024, preview left, %s", editor) << QRect(0, 0, 1024, 740) << 311 << -1 << crop;
            QTest::addRow("1024, settings 2 px left of centre, preview right, %s", editor)
                << QRect(0, 0, 1024, 740) << 309 << 1 << crop;
            QTest::addRow("1366, preview right, %s", editor) << QRect(0, 0, 1366, 740) << 482 << 1 << crop;
        }
    }
    void besideTheSettingsWindow() {
        QFETCH(QRect, area);
        QFETCH(int, settingsLeft);
        QFETCH(int, preview);
        QFETCH(bool, crop);
        EditorRoom room;
        room.area = area;
        room.frame = kFrame;
        room.settings = QRect(settingsLeft, 167, 402, 569);
        if (preview > 0) room.preview = QRect(room.settings.right() + 9, 0, 240, 740);
        if (preview < 0) room.preview = QRect(room.settings.left() - 9 - 240, 0, 240, 740);
        room.ratio = 2.0 / 3.0;
        room.strip = crop ? cropStripOf(kTexts) : Strip::none();
        room.preferredWidth = crop ? 600 : 628;
        const QRect client = placeEditor(room);
        const QRect frame = client.marginsAdded(kFrame);
        const QString where =
            QStringLiteral("editor %1, settings %2").arg(rectText(frame), rectText(room.settings));
        QVERIFY2(area.contains(frame), qPrintable(where));
        QVERIFY2(!frame.intersects(room.settings), qPrintable(where));
        QVERIFY2(client.width() >= kUsefulCanvas, qPrintable(where));
        QCOMPARE(client.size(), clientSizeAt(client.width(), room.ratio, room.strip));
    }

    // The real editor on a 1500 x 1000 photo: every label and the check box whole at the widths it
    // takes, the canvas under the strip in the picture's proportions.
    void cropEditorControlsWhole_data() {
        QTest::addColumn<int>("width");
        for (int w : {0, 240, 300, 370, 462, 555, 600, 760})
            QTest::addRow("%d", w) << w;
    }
    void cropEditorControlsWhole() {
        QFETCH(int, width);
        static QString photo;
        if (photo.isEmpty()) photo = cameraJpeg(gradientPicture(1500, 1000), dir_.filePath("landscape.jpg"));
        QVERIFY(!photo.isEmpty());
        SettingsWindow* s = freshSettings(photo);
        s->encodeResolution()->setListIndex(2);
        CropWindow* c = openCropEditor(s);
        QVERIFY(c);
        const int asked = std::max(width, c->minimumWidth());
        c->resize(asked, c->height());
        const int strip = c->strip().at(c->width());
        QCOMPARE(c->width(), asked);
        QCOMPARE(c->height(), editorHeight(c->width(), 1.5, strip));
        QCOMPARE(c->Canvas1()->geometry(), QRect(0, strip, c->width(), c->height() - strip));
        for (QLabel* l : {c->Label6(), c->Label7(), c->Label8(), c->Label9()}) {
            for (const QString& text : {l->text(), QStringLiteral("Height: 32767")})
                QVERIFY2(l->fontMetrics().horizontalAdvance(text) <= l->width(),
                         qPrintable(text + " in " + rectText(l->geometry())));
            QVERIFY2(QRect(0, 0, c->width(), strip).contains(l->geometry()),
                     qPrintable(rectText(l->geometry())));
        }
        HUDCheckbox* box = c->RecKeepAspectRatio();
        // The box condenses its caption beyond its width less 57.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->Caption()) <= box->width() - 57,
                 qPrintable(rectText(box->geometry())));
        QVERIFY2(QRect(0, 0, c->width(), strip).contains(box->geometry()),
                 qPrintable(rectText(box->geometry())));
    }
};

int main(int argc, char** argv) {
    // A desktop screen, on which the editor takes every width asked of it.
    const testscreens::Screens screens(testscreens::kDesktop);
    QApplication app(argc, argv);
    TestEditorFit t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_editorfit.moc"
