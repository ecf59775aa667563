// The loaders keep global state for the run, so each case uses loaders no other case touches, and
// the cases run in declaration order against one private Resources folder.
#include "widgets/BundleResources.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

class TestBundleResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void folderFromEnvironment();
    void pictureRetriesUntilLoadedThenKeeps_data();
    void pictureRetriesUntilLoadedThenKeeps();
    void unreadablePictureIsRetried();
    void templateTriesOnce();
    void templateBytesUnchanged();
    void emptyTemplateIsNotReadAgain();
    void loadersAreIndependent();

private:
    bool writePicture(const QString& name, QSize size);
    bool writeBytes(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir_;
};

bool TestBundleResources::writePicture(const QString& name, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QImageWriter writer(QDir(dir_.path()).filePath(name), name.endsWith(".png") ? "png" : "tiff");
    return writer.write(image);
}

bool TestBundleResources::writeBytes(const QString& name, const QByteArray& bytes) {
    QFile f(QDir(dir_.path()).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void TestBundleResources::initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("VANTRELL_RESOURCES", dir_.path().toUtf8());
}

void TestBundleResources::folderFromEnvironment() {
    QCOMPARE(BundleResources::resourcesFolder(), dir_.path());
}

using Picture = const QImage& (*)();

void TestBundleResources::pictureRetriesUntilLoadedThenKeeps_data() {
    QTest::addColumn<Picture>("loader");
    QTest::addColumn<QString>("file");
    QTest::newRow("tiff") << Picture(&BundleResources::butleftactive) << "but-left-active.tiff";
    QTest::newRow("png with a blank in its name")
        << Picture(&BundleResources::ConvertColors) << "Convert Colors.png";
    QTest::newRow("tiff with an @") << Picture(&BundleResources::HUD2toolsswitchLeftN2x)
                                    << "HUD2-tools-switchLeft-N@2x.tiff";
}

void TestBundleResources::pictureRetriesUntilLoadedThenKeeps() {
    QFETCH(Picture, loader);
    QFETCH(QString, file);
    QVERIFY(loader().isNull()); // absent
    QVERIFY(loader().isNull()); // still absent: tried again, nothing kept
    QVERIFY(writePicture(file, QSize(7, 5)));
    const QImage& first = loader();
    QCOMPARE(first.size(), QSize(7, 5));
    QVERIFY(QFile::remove(QDir(dir_.path()).filePath(file)));
    QVERIFY(writePicture(file, QSize(9, 9)));
    const QImage& second = loader();
    QCOMPARE(&second, &first); // the same object, not read again
    QCOMPARE(second.size(), QSize(7, 5));
}

void TestBundleResources::unreadablePictureIsRetried() {
    QVERIFY(writeBytes("HUDSliderKnobRound.tiff", "II*\0 not a picture"));
    QVERIFY(BundleResources::HUDSliderKnobRound().isNull());
    QVERIFY(QFile::remove(QDir(dir_.path()).filePath("HUDSliderKnobRound.tiff")));
    QVERIFY(writePicture("HUDSliderKnobRound.tiff", QSize(15, 15)));
    QCOMPARE(BundleResources::HUDSliderKnobRound().width(), 15);
}

void TestBundleResources::templateTriesOnce() {
    QCOMPARE(BundleResources::AddButtonTemplate(), QByteArray());
    QVERIFY(writeBytes("AddButtonTemplate.pdf", "%PDF-1.4 added later"));
    QCOMPARE(BundleResources::AddButtonTemplate(), QByteArray()); // for the rest of the run
}

void TestBundleResources::templateBytesUnchanged() {
    QByteArray bytes("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
    bytes.append('\0');
    bytes.append("\xFF\xFE\r\rend\n");
    // DeleteButtonTemplate reads a file of another name.
    QVERIFY(writeBytes("RolloverDeleteTemplate.pdf", bytes));
    QCOMPARE(BundleResources::DeleteButtonTemplate(), bytes);
    QVERIFY(writeBytes("RolloverDeleteTemplate.pdf", "changed"));
    QCOMPARE(BundleResources::DeleteButtonTemplate(), bytes);
}

void TestBundleResources::emptyTemplateIsNotReadAgain() {
    QVERIFY(writeBytes("StarButtonTemplate.pdf", QByteArray()));
    QCOMPARE(BundleResources::StarButtonTemplate(), QByteArray());
    QVERIFY(writeBytes("StarButtonTemplate.pdf", "%PDF later"));
    QCOMPARE(BundleResources::StarButtonTemplate(), QByteArray());
}

void TestBundleResources::loadersAreIndependent() {
    // Earlier failures of other loaders change nothing here.
    QVERIFY(writePicture("butleftpush.tiff", QSize(3, 3))); // a wrong name is not taken
    QVERIFY(BundleResources::butleftpush().isNull());
    QVERIFY(writePicture("but-left-push.tiff", QSize(10, 20)));
    QCOMPARE(BundleResources::butleftpush().size(), QSize(10, 20));
    QVERIFY(writeBytes("QLookTemplate.pdf", "eye"));
    QCOMPARE(BundleResources::QLookTemplate(), QByteArray("eye"));
    QCOMPARE(BundleResources::EditLinkTemplate(), QByteArray());
}

QTEST_MAIN(TestBundleResources)
#include "test_bundleresources.moc"
