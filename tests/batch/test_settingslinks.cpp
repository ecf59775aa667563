// Batch control against the real settings window: every control the batch start and the
// presets name is in the window's roster, each one the window has is of the kind the tables
// read, and the Save tab opens the preset-name dialog.
#include "batch/BatchHooks.h"
#include "batch/BatchLinks.h"
#include "batch/GlobalFunctions.h"
#include "batch/SnapshotTable.h"
#include "batch/UserPresetFile.h"
#include "batch/UserPresetWindow.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QtTest>

class TestSettingsLinks : public QObject {
    Q_OBJECT
    struct Named {
        QString name;
        batch::ControlKind kind;
    };
    static QList<Named> named() {
        QList<Named> out;
        for (const batch::SnapshotField& f : batch::snapshotFields())
            if (f.from == batch::SettingsSource::SettingsWindow) out.push_back({f.control, f.kind});
        for (const batch::PresetKey& k : batch::presetKeys())
            out.push_back({k.name, k.kind});
        return out;
    }

private Q_SLOTS:
    void everyNamedControlIsInTheRoster() {
        for (const Named& n : named())
            QVERIFY2(SettingsWindow::roster().contains(n.name), qPrintable(n.name));
    }

    void controlsThatExistAreOfTheReadKind() {
        SettingsWindow* w = SettingsWindow::instance();
        int present = 0;
        for (const Named& n : named()) {
            if (!w->findControl(n.name)) continue; // a page still to come
            ++present;
            QVERIFY2(batch::readControl(w, n.name, n.kind), qPrintable(n.name));
        }
        QVERIFY(present > 0);
    }

    // A preset through the real window: its handlers run on every value set, and the stored
    // field texts win over the defaults the resize-mode and unit handlers write.
    void presetRoundTripThroughTheWindow() {
        SettingsWindow::destroyInstance();
        SettingsWindow* w = SettingsWindow::instance();
        w->encodeFormat()->setListIndex(10); // PDF
        w->encodePDFSeperated()->setValue(true);
        w->encodeResolution()->setListIndex(2); // Crop
        w->encodeUnit()->setListIndex(1);       // percent
        w->encodeCropPosX()->setText("12.5");
        w->encodeCropPosY()->setText("7");
        w->encodeCropWidth()->setText("50");
        w->encodeCropHeight()->setText("40");
        w->encodeRotate()->setListIndex(3);
        w->encodeVerticalMirror()->setValue(true);
        w->encodedpi()->setListIndex(1);
        w->encodeNewDPI()->setText("240");
        QStringList saved;
        for (const batch::PresetKey& k : batch::presetKeys())
            saved << batch::readControl(w, k.name, k.kind).value_or("(none)");
        QVERIFY(GlobalFunctions::UserPreset_Save("Window"));

        SettingsWindow::destroyInstance();
        w = SettingsWindow::instance();
        QCOMPARE(w->encodeCropWidth()->text(), QString("100"));
        QVERIFY(GlobalFunctions::UserPreset_Load("Preset_Window.vpr"));
        QStringList loaded;
        for (const batch::PresetKey& k : batch::presetKeys())
            loaded << batch::readControl(w, k.name, k.kind).value_or("(none)");
        QCOMPARE(loaded, saved);
        // The format handler ran: the PDF box shows, the quality slider does not.
        QVERIFY(!w->encodePDFSeperated()->isHidden());
        QVERIFY(w->encoderQuality()->isHidden());
        QVERIFY(!w->encodeNewDPI()->isHidden());
    }

    void saveTabOpensThePresetNameDialog() {
        batch::installLinks();
        QWidget* parent = nullptr;
        int opened = 0;
        bool isPresetDialog = false;
        batch::batchHooks().execDialog = [&](QDialog* d) {
            ++opened;
            parent = d->parentWidget();
            isPresetDialog = qobject_cast<UserPresetWindow*>(d) != nullptr;
            return 0;
        };
        settings::openPresetNameDialog();
        QCOMPARE(opened, 1);
        QVERIFY(isPresetDialog);
        QCOMPARE(parent, static_cast<QWidget*>(SettingsWindow::existing()));
        batch::batchHooks() = batch::defaultBatchHooks();
    }
};

QTEST_MAIN(TestSettingsLinks)
#include "test_settingslinks.moc"
