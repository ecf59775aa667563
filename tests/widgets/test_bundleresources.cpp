// The loaders keep global state for the run, so each case uses loaders no other case touches, and
// the cases run in declaration order against one private Resources folder beside this test's
// program (the build puts this program in a folder of its own and links no pictures there).
#include "widgets/BundleResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

class TestBundleResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void missingFolderIsReportedOnce();
    void folderBesideTheProgramOnly();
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
    QString folder_;
};

bool TestBundleResources::writePicture(const QString& name, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QImageWriter writer(QDir(folder_).filePath(name), name.endsWith(".png") ? "png" : "tiff");
    return writer.write(image);
}

bool TestBundleResources::writeBytes(const QString& name, const QByteArray& bytes) {
    QFile f(QDir(folder_).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void TestBundleResources::initTestCase() {
    folder_ = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources"));
    // Whatever an earlier run left goes (a link by its name only).
    if (QFileInfo(folder_).isSymLink())
        QVERIFY(QFile::remove(folder_));
    else
        QVERIFY(QDir(folder_).removeRecursively());
}

void TestBundleResources::cleanupTestCase() {
    QDir(folder_).removeRecursively();
}

namespace {
QStringList gWarnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) gWarnings << text;
}
} // namespace

void TestBundleResources::missingFolderIsReportedOnce() {
    // Nothing to paint from, said once, and the loaders give nothing, however often asked.
    gWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    const QString first = BundleResources::resourcesFolder();
    const bool noPicture = BundleResources::Rotate().isNull() && BundleResources::Rotate().isNull();
    const QByteArray noTemplate = BundleResources::MediaPlayButtonTemplate();
    const QString second = BundleResources::resourcesFolder();
    qInstallMessageHandler(previous);
    QVERIFY(first.isEmpty() && second.isEmpty());
    QVERIFY(noPicture);
    QVERIFY(noTemplate.isEmpty());
    QCOMPARE(gWarnings.size(), 1);
    QVERIFY2(gWarnings.first().contains(folder_), qPrintable(gWarnings.first()));
}

void TestBundleResources::folderBesideTheProgramOnly() {
    // Neither the working folder (the build links pictures there for the other tests) nor a
    // folder named in the environment counts.
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("Resources"))));
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    qputenv("VANTRELL_RESOURCES", elsewhere.filePath(QStringLiteral("Resources")).toUtf8());
    const QString without = BundleResources::resourcesFolder();
    QVERIFY(QDir().mkpath(folder_));
    const QString with = BundleResources::resourcesFolder();
    qunsetenv("VANTRELL_RESOURCES");
    QVERIFY(QDir::setCurrent(cwd));
    QVERIFY(without.isEmpty());
    QCOMPARE(with, folder_);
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
    QVERIFY(QFile::remove(QDir(folder_).filePath(file)));
    QVERIFY(writePicture(file, QSize(9, 9)));
    const QImage& second = loader();
    QCOMPARE(&second, &first); // the same object, not read again
    QCOMPARE(second.size(), QSize(7, 5));
}

void TestBundleResources::unreadablePictureIsRetried() {
    QVERIFY(writeBytes("HUDSliderKnobRound.tiff", "II*\0 not a picture"));
    QVERIFY(BundleResources::HUDSliderKnobRound().isNull());
    QVERIFY(QFile::remove(QDir(folder_).filePath("HUDSliderKnobRound.tiff")));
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
