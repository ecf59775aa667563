// The preset-name dialog driven by keys and clicks.
#include "BatchTestUtil.h"
#include "FakeSettingsWindow.h"
#include "batch/BatchHooks.h"
#include "batch/UserPresetFile.h"
#include "batch/UserPresetWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace batchtest;

namespace {
// Hidden files are listed too, so a stray dot file left by a save would fail a comparison. The
// order is by name, and a folder that does not exist gives an empty list.
QStringList presetFiles() {
    return QDir(batch::presetsFolder(false)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

// Each test gets a new dialog over a fake settings window and an absent presets folder, then
// checks the dialog's state and the exact files on disk.
class TestUserPresetWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeSettingsWindow> settings_;
    std::unique_ptr<UserPresetWindow> dialog_;

private Q_SLOTS:
    void init() {
        QDir(batch::presetsFolder(false)).removeRecursively();
        settings_ = std::make_unique<FakeSettingsWindow>();
        // The defaults go in first, since assigning them after the next line would wipe out the
        // settings window hook.
        batch::batchHooks() = batch::defaultBatchHooks();
        batch::batchHooks().settingsWindow = [this] { return settings_.get(); };
        dialog_ = std::make_unique<UserPresetWindow>();
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    void cleanup() {
        // The dialog goes while the hooks still lead to the fake settings window, which lives on
        // until the next init replaces it.
        dialog_.reset();
        batch::batchHooks() = batch::defaultBatchHooks();
    }

    void layout() {
        QCOMPARE(dialog_->windowTitle(), QString("Save User Preset"));
        QCOMPARE(dialog_->size(), QSize(438, 112));
        QCOMPARE(dialog_->Label1->text(), QString("User Preset Name:"));
        QCOMPARE(dialog_->userpresetfield->geometry(), QRect(149, 28, 269, 25));
        QCOMPARE(dialog_->PushButton1->text(), QString("Save"));
        // Being the default button is what lets Return in the name field press Save, as savedNames
        // does.
        QVERIFY(dialog_->PushButton1->isDefault());
        QCOMPARE(dialog_->PushButton2->text(), QString("Cancel"));
        QVERIFY(dialog_->userpresetfield->text().isEmpty());
    }

    void emptyNameIsRefusedAndTheDialogStays() {
        Messages messages;
        QTest::mouseClick(dialog_->PushButton1, Qt::LeftButton);
        QCOMPARE(messages.shown,
                 QStringList{"User Preset name is empty.\n\nPlease enter a user preset name."});
        QVERIFY(dialog_->isVisible());
        QVERIFY(presetFiles().isEmpty());
    }

    void savedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Web small"
                               << "Preset_Web small.vpr";
        QTest::newRow("quotes, slashes and stars vanish") << "a\"b/c*d"
                                                          << "Preset_abcd.vpr";
        // A name is refused only when nothing was typed: these three characters pass, are all
        // dropped, and leave just the prefix and extension.
        QTest::newRow("only removed characters") << "\"/*"
                                                 << "Preset_.vpr";
        // Blanks are not trimmed, so three spaces count as a name and stay in the file name.
        QTest::newRow("blanks only") << "   "
                                     << "Preset_   .vpr";
        QTest::newRow("colon reaches the writer") << "x:y"
                                                  << "Preset_xy.vpr";
    }
    void savedNames() {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QTest::keyClicks(dialog_->userpresetfield, typed);
        QTest::keyClick(dialog_->userpresetfield, Qt::Key_Return); // Return presses Save
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        // Comparing the whole listing also proves that no second file was written.
        QCOMPARE(presetFiles(), QStringList{file});
    }

    void escapeCancelsWithoutSaving() {
        QTest::keyClicks(dialog_->userpresetfield, "Never");
        QTest::keyClick(dialog_->userpresetfield, Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
        QVERIFY(presetFiles().isEmpty());
    }

    void tooLongNameIsRefusedAndTheDialogStays() {
        Messages messages;
        // With "Preset_" and ".vpr" the file name would be 7 + 250 + 4 = 261 characters, over the
        // 255 that common file systems allow.
        dialog_->userpresetfield->setText(QString(250, QChar('n')));
        QTest::mouseClick(dialog_->PushButton1, Qt::LeftButton);
        QCOMPARE(messages.shown, QStringList{batch::presetNameTooLongMessage()});
        QVERIFY(dialog_->isVisible());
        QVERIFY(presetFiles().isEmpty());
    }

    void showModalOpensANewEmptyDialogEachTime() {
        QStringList seen;
        // Takes the place of the modal loop, which would otherwise block the test: it fills in the
        // name, saves and hands back the result.
        batch::batchHooks().execDialog = [&](QDialog* d) {
            auto* w = qobject_cast<UserPresetWindow*>(d);
            // Read before the text is set, so a dialog reused by the second call would show
            // "Modal" here.
            seen << w->userpresetfield->text();
            w->userpresetfield->setText("Modal");
            w->PushButton1_Action();
            return d->result();
        };
        UserPresetWindow::ShowModal(nullptr);
        UserPresetWindow::ShowModal(nullptr);
        QCOMPARE(seen, (QStringList{"", ""}));
        // Both calls save under the same name, and one file remains.
        QCOMPARE(presetFiles(), QStringList{"Preset_Modal.vpr"});
    }
};

QTEST_MAIN(TestUserPresetWindow)
#include "test_userpresetwindow.moc"
