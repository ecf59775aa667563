// User preset files: the golden layout, the round trip of all 36 settings, hostile files, the
// name rules, failed saves and the preset menu.
#include "BatchTestUtil.h"
#include "FakeSettingsWindow.h"
#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "batch/SettingsText.h"
#include "batch/UserPresetFile.h"

#include <QtTest>

using namespace batchtest;

namespace {

// QDir::filePath only joins the two parts. It neither creates the folder nor checks the file, so a
// test that writes a preset by hand must have made the folder first, by mkpath or an earlier save.
QString presetPath(const QString& fileName) {
    return QDir(batch::presetsFolder(false)).filePath(fileName);
}

// Values of the golden preset, set on the window by control name.
void setGoldenValues(FakeSettingsWindow& w) {
    // The values must match the stored Preset_Golden.vpr byte for byte, so a change here needs the
    // same change there. Settings not named here, such as encodeUnit and encodeVerticalMirror, are
    // saved with whatever the window already holds, so the golden file depends on the window's
    // starting values too.
    w.get<HUDPopupMenu>("encodeFormat")->setListIndex(1);
    w.get<HUDSlider>("encoderQuality")->setValue(65);
    w.get<HUDPopupMenu>("encodeResolution")->setListIndex(1);
    w.get<HUDTextField>("encodeWidth")->setText("1200");
    w.get<HUDTextField>("encodeHeight")->setText("800");
    w.get<HUDTextField>("encodeCropPosX")->setText("10");
    w.get<HUDTextField>("encodeCropPosY")->setText("20");
    w.get<HUDTextField>("encodeCropWidth")->setText("300");
    w.get<HUDTextField>("encodeCropHeight")->setText("200");
    w.get<HUDCheckbox>("encodeOnlyScaleDownwards")->setValue(true);
    w.get<HUDPopupMenu>("encodedpi")->setListIndex(1);
    w.get<HUDTextField>("encodeNewDPI")->setText("300");
    w.get<HUDPopupMenu>("encodeRotate")->setListIndex(2);
    w.get<HUDCheckbox>("encodeHorizontalMirror")->setValue(true);
    const std::pair<const char*, int> sliders[] = {{"encodeUnsharpenIntensity", 12},
                                                   {"encodeSharpenLuninance", 150},
                                                   {"encodeNoisereductionNoiselevel", 33},
                                                   {"encodeNoisereductionSharpness", 44},
                                                   {"encodeBlurLevel", 5},
                                                   {"encodePosterizeLevel", 6},
                                                   {"encodeSepiaTonesLevel", 70},
                                                   {"encodeBrightness", 110},
                                                   {"encoderContrast", 90},
                                                   {"encodeSaturation", 120},
                                                   {"encodeGammaAdjust", 80},
                                                   {"encodeExposureAdjust", 250},
                                                   {"encodeHighLightLevel", 15},
                                                   {"encodeHighLightRadius", 25},
                                                   {"encodeVibranceLevel", 35}};
    for (const auto& [name, v] : sliders)
        w.get<HUDSlider>(name)->setValue(v);
    w.get<HUDPopupMenu>("encodePhotoEffect")->setListIndex(4);
    w.get<HUDCheckbox>("encodeAutoLevel")->setValue(true);
}

// Every preset control's value as text, by the kinds of the preset table.
QStringList presetValues(QWidget* w) {
    // The list follows the order of the preset table and gets one entry per key, with "?" where a
    // control cannot be read. Two lists taken at different times can therefore be compared
    // position by position.
    QStringList out;
    for (const batch::PresetKey& k : batch::presetKeys())
        out << batch::readControl(w, k.name, k.kind).value_or("?");
    return out;
}

} // namespace

// Each private slot is one test, run between init() and cleanup(). A slot ending in _data supplies
// the rows for the test of the same name. Tests drive GlobalFunctions as the program would and
// reach the window and the popup through the hooks.
class TestUserPresets : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeSettingsWindow> window_;

private Q_SLOTS:
    // Runs before each test and again before each data row, so no row sees presets or control
    // values left by another. The defaults are assigned first because that assignment replaces the
    // whole hook set and would wipe a settingsWindow hook set earlier.
    void init() {
        QDir(batch::presetsFolder(false)).removeRecursively();
        window_ = std::make_unique<FakeSettingsWindow>();
        batch::batchHooks() = batch::defaultBatchHooks();
        batch::batchHooks().settingsWindow = [this] { return window_.get(); };
    }
    // Runs even when a check has failed and left the test early. It drops the hooks that refer to
    // this object or, like choosePopupItem, to local variables of a test that has ended.
    void cleanup() { batch::batchHooks() = batch::defaultBatchHooks(); }

    // The other tests lean on this one: presetValues() turns an unreadable control into "?", which
    // would compare equal before and after a load. An empty text still passes, as only a missing
    // value counts as failure. The key's name is the failure message.
    void tableNamesAreControlsOfTheirKind() {
        QCOMPARE(batch::presetKeys().size(), 36);
        for (const batch::PresetKey& k : batch::presetKeys())
            QVERIFY2(batch::readControl(window_.get(), k.name, k.kind), k.name);
    }

    void savedPresetEqualsTheGoldenFile() {
        Messages messages;
        setGoldenValues(*window_);
        QVERIFY(GlobalFunctions::UserPreset_Save("Golden"));
        QVERIFY(messages.shown.isEmpty());
        // init() deletes this folder with all its contents, so it has to follow XDG_DATA_HOME.
        QVERIFY(batch::presetsFolder(false).startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Vantrell"));
        // Compared as raw bytes: a change in key order, line endings, escaping or number format
        // fails here even if the preset would still load.
        QCOMPARE(readAll(presetPath("Preset_Golden.vpr")), readAll(dataFile("Preset_Golden.vpr")));
    }

    void roundTripRestoresAll36() {
        setGoldenValues(*window_);
        // Texts that would break an unescaped file, and a popup with no row chosen.
        window_->get<HUDTextField>("encodeWidth")->setText("12\r00");
        window_->get<HUDTextField>("encodeHeight")->setText("8</key>00");
        // Looks like the start of another setting's entry and also holds a ready-made entity. If
        // the ampersand were not escaped on saving, "&lt;" would come back as "<".
        window_->get<HUDTextField>("encodeNewDPI")->setText("<key>encodeAutoLevel 0 &lt;");
        window_->get<HUDPopupMenu>("encodeUnit")->setListIndex(-1);
        const QStringList saved = presetValues(window_.get());
        QVERIFY(GlobalFunctions::UserPreset_Save("Trip"));

        window_->reset();
        // Without this check, a load that did nothing would pass the comparison below whenever
        // reset() left the values as they were.
        QVERIFY(presetValues(window_.get()) != saved);
        QVERIFY(GlobalFunctions::UserPreset_Load("Preset_Trip.vpr"));
        QCOMPARE(presetValues(window_.get()), saved);
    }

    void loadRaisesTheControlsEvents() {
        setGoldenValues(*window_);
        QVERIFY(GlobalFunctions::UserPreset_Save("Events"));
        window_->reset();
        // The spies are made after reset(), so signals from the reset are not counted. Each
        // expected count of 1 then comes from the load alone, and a control assigned twice would
        // fail as well.
        QSignalSpy format(window_->get<HUDPopupMenu>("encodeFormat"), &HUDPopupMenu::Change);
        QSignalSpy level(window_->get<HUDCheckbox>("encodeAutoLevel"), &HUDCheckbox::Action);
        // setGoldenValues() leaves this box alone, so the file holds the value the box already
        // has. The signal must still come.
        QSignalSpy mirror(window_->get<HUDCheckbox>("encodeVerticalMirror"), &HUDCheckbox::Action);
        QSignalSpy quality(window_->get<HUDSlider>("encoderQuality"), &HUDSlider::valueChanged);
        QSignalSpy blur(window_->get<HUDSlider>("encodeGammaAdjust"), &HUDSlider::valueChanged);
        QVERIFY(GlobalFunctions::UserPreset_Load("Preset_Events.vpr"));
        QCOMPARE(format.size(), 1);
        QCOMPARE(level.size(), 1);
        QCOMPARE(mirror.size(), 1); // every check box is assigned, equal or not
        QCOMPARE(quality.size(), 1);
        QCOMPARE(blur.size(), 1);
    }

    void hostilePresetLoadsClamped() {
        // The real header makes the loader accept the text as a preset, so the bad entries below
        // reach the value parsing instead of the whole file being refused.
        const QString h = batch::settingstext::header();
        const QByteArray text = (h + "\r\r" +
                                 "<key>encodeFormat 99999999999</key>\r"
                                 "<key>encodeResolution -7</key>\r"
                                 "<key>encodePhotoEffect 4.9</key>\r"
                                 "<key>encoderQuality 1000</key>\r"
                                 "<key>encodeBrightness -50</key>\r"
                                 "<key>encodeSharpenLuninance 1e300</key>\r"
                                 "<key>encodeGammaAdjust abc</key>\r"
                                 "<key>encodeWidth 640</key></key>\r"
                                 "<key>encodeHeight 48</key0</key>\r"
                                 "<key>encodeNewDPI 300")
                                    .toUtf8();
        // init() has removed the folder, and no save has run in this test to create it again.
        QDir().mkpath(batch::presetsFolder(false));
        QVERIFY(writeAll(presetPath("Preset_Hostile.vpr"), text));
        window_->get<HUDTextField>("encodeCropWidth")->setText("kept");
        QVERIFY(GlobalFunctions::UserPreset_Load("Preset_Hostile.vpr"));
        // 99999999999 does not fit a 32-bit int, yet it must end at row 10 and not wrap to some
        // other number. Likewise -7 ends at -1, no row chosen, and 4.9 is cut to 4, not rounded to
        // 5.
        QCOMPARE(window_->get<HUDPopupMenu>("encodeFormat")->ListIndex(), 10);
        QCOMPARE(window_->get<HUDPopupMenu>("encodeResolution")->ListIndex(), -1);
        QCOMPARE(window_->get<HUDPopupMenu>("encodePhotoEffect")->ListIndex(), 4);
        // Sliders stop at their ends: 1000 becomes 100, -50 becomes 0 and 1e300 becomes 300. Text
        // that is no number, "abc", gives 0.
        QCOMPARE(window_->get<HUDSlider>("encoderQuality")->value(), 100);
        QCOMPARE(window_->get<HUDSlider>("encodeBrightness")->value(), 0);
        QCOMPARE(window_->get<HUDSlider>("encodeSharpenLuninance")->value(), 300);
        QCOMPARE(window_->get<HUDSlider>("encodeGammaAdjust")->value(), 0);
        // The value ends at the first closing tag, so the second one is dropped. In the next field
        // the damaged tag "</key0" is not taken into the value either, which leaves 48.
        QCOMPARE(window_->get<HUDTextField>("encodeWidth")->text(), QString("640"));
        QCOMPARE(window_->get<HUDTextField>("encodeHeight")->text(), QString("48"));
        QCOMPARE(window_->get<HUDTextField>("encodeNewDPI")->text(), QString("300")); // cut-off file
        // Keys the file lacks: fields keep their text, check boxes go off.
        QCOMPARE(window_->get<HUDTextField>("encodeCropWidth")->text(), QString("kept"));
        QVERIFY(!window_->get<HUDCheckbox>("encodeScaleProportioneel")->Value());
    }

    void foreignFileChangesNothing() {
        QDir().mkpath(batch::presetsFolder(false));
        // The explicit length is needed because a QByteArray built from a plain C string stops at
        // the first zero byte, and the key name comes after three of them.
        QVERIFY(
            writeAll(presetPath("picture.vpr"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0encodeAutoLevel 1", 27)));
        // Turns on check boxes such as encodeAutoLevel. A loader that treated the file as a preset
        // without keys would switch them off, so the comparison shows that the refusal comes
        // before any control is touched.
        setGoldenValues(*window_);
        const QStringList before = presetValues(window_.get());
        QVERIFY(!GlobalFunctions::UserPreset_Load("picture.vpr"));
        QCOMPARE(presetValues(window_.get()), before);
    }

    void missingFileChangesNothing() {
        // As with a foreign file, the boxes switched on here would go off if a missing file were
        // read as an empty preset.
        setGoldenValues(*window_);
        const QStringList before = presetValues(window_.get());
        QVERIFY(!GlobalFunctions::UserPreset_Load("Preset_None.vpr"));
        QCOMPARE(presetValues(window_.get()), before);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Web"
                               << "Preset_Web.vpr";
        QTest::newRow("colon removed") << "a:b"
                                       << "Preset_ab.vpr";
        QTest::newRow("blanks kept") << "  "
                                     << "Preset_  .vpr";
        QTest::newRow("empty") << ""
                               << "Preset_.vpr";
    }
    // Checks the name rule by itself and then that saving uses it. The folder is emptied before
    // each row, so the file found can only come from this row's save.
    void fileNames() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(batch::presetFileName(name), file);
        QVERIFY(GlobalFunctions::UserPreset_Save(name));
        QVERIFY(QFile::exists(presetPath(file)));
    }

    void savingTwiceKeepsOneFileWithTheSecondValues() {
        QVERIFY(GlobalFunctions::UserPreset_Save("Twice"));
        window_->get<HUDSlider>("encodeBlurLevel")->setValue(42);
        QVERIFY(GlobalFunctions::UserPreset_Save("Twice"));
        // Hidden files are listed too, so a temporary file with a leading dot left behind by the
        // save would show up.
        QCOMPARE(QDir(batch::presetsFolder(false)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Preset_Twice.vpr"});
        QVERIFY(readAll(presetPath("Preset_Twice.vpr")).contains("<key>encodeBlurLevel 42</key>\r"));
    }

    void tooLongNameIsRefused() {
        Messages messages;
        const QString name(260, QChar('x'));
        QVERIFY(batch::presetNameTooLong(name));
        // 255 is the usual limit for one file name. "Preset_" takes 7 characters and ".vpr" takes
        // 4, which leaves 244 for the name: 244 is accepted, while 260 would make a file name of
        // 271.
        QVERIFY(!batch::presetNameTooLong(QString(255 - 11, QChar('x'))));
        QVERIFY(!GlobalFunctions::UserPreset_Save(name));
        QCOMPARE(messages.shown, QStringList{batch::presetNameTooLongMessage()});
    }

    void failedWriteKeepsTheOldPresetAndSaysSo() {
        Messages messages;
        setGoldenValues(*window_);
        QVERIFY(GlobalFunctions::UserPreset_Save("Kept"));
        const QByteArray old = readAll(presetPath("Preset_Kept.vpr"));
        // The second save now has other values to write, so an overwritten file would differ from
        // the bytes in old.
        window_->reset();
        // Starts as true so that the check for failure can only pass through the result of the
        // save. It is declared outside the block because the limit's lifetime ends with the block,
        // before the files are read back.
        bool saved = true;
        {
            // Writes past 100 bytes fail, as on a full disk (permission bits do not stop root).
            FileSizeLimit limit(100);
            saved = GlobalFunctions::UserPreset_Save("Kept");
        }
        QVERIFY(!saved);
        QCOMPARE(messages.shown, QStringList{"Could not write plist file!"});
        QCOMPARE(readAll(presetPath("Preset_Kept.vpr")), old);
        // The failed save must not leave a partly written extra file beside the old preset.
        QCOMPARE(QDir(batch::presetsFolder(false)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Preset_Kept.vpr"});
    }

    void unusableFolderSaysSo() {
        Messages messages;
        // A file where the presets folder should be.
        QDir(batch::presetsFolder(false)).removeRecursively();
        QVERIFY(writeAll(batch::presetsFolder(false), "not a folder"));
        QVERIFY(!GlobalFunctions::UserPreset_Save("Any"));
        QCOMPARE(messages.shown, QStringList{"Could not write plist file!"});
        // QDir::removeRecursively() in init() does nothing for a plain file, so this one would
        // stay and block the folder for the tests that follow.
        QFile::remove(batch::presetsFolder(false));
    }

    void aFolderInTheWayIsNotReplaced() {
        Messages messages;
        // Creates the presets folder and, inside it, a directory with the very name the save will
        // want. This case has its own message, different from the one for a failed write.
        QVERIFY(QDir().mkpath(presetPath("Preset_Dir.vpr")));
        QVERIFY(!GlobalFunctions::UserPreset_Save("Dir"));
        QCOMPARE(messages.shown, QStringList{"you do not have the permission to write the plist file"});
        QVERIFY(QFileInfo(presetPath("Preset_Dir.vpr")).isDir());
    }

    void menuListsPresetFilesAndLoadsTheChoice() {
        // B is saved before A, so the expected order shows that the menu sorts by name and not by
        // time. Only A holds blur level 9, which after the reset proves that choosing "A" loaded
        // Preset_A.vpr.
        QVERIFY(GlobalFunctions::UserPreset_Save("B"));
        window_->get<HUDSlider>("encodeBlurLevel")->setValue(9);
        QVERIFY(GlobalFunctions::UserPreset_Save("A"));
        // The extension matches in any letter case, and the content "x" is no preset: files are
        // listed by name alone.
        QVERIFY(writeAll(presetPath("other.VPR"), "x"));
        QVERIFY(writeAll(presetPath("readme.txt"), "x"));
        QVERIFY(writeAll(presetPath("mine.vpr"), "x")); // listed without the "Preset_" prefix too
        window_->reset();
        QStringList offered;
        batch::batchHooks().choosePopupItem = [&](const QStringList& items) {
            offered = items;
            return QString("A");
        };
        GlobalFunctions::UserPreset_ShowMenu();
        QCOMPARE(offered, (QStringList{"A", "B", "mine", "other"}));
        QCOMPARE(window_->get<HUDSlider>("encodeBlurLevel")->value(), 9);
    }

    // The menu names each preset by its own name, and a name that two files would share by
    // the files' whole names, so every entry loads the file it stands for.
    void menuNames_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("saved presets") << QStringList{"Preset_Web 1600 sepia.vpr", "Preset_Print A4.vpr"}
                                       << QStringList{"Web 1600 sepia", "Print A4"};
        QTest::newRow("any letter case of the extension")
            << QStringList{"Preset_Old.VPR", "Scans.Vpr"} << QStringList{"Old", "Scans"};
        QTest::newRow("a name with an ampersand stays as it is")
            << QStringList{"Preset_Black & White.vpr"} << QStringList{"Black & White"};
        // Taking off the prefix and the extension leaves an empty text for both files, so their
        // whole names are used.
        QTest::newRow("no name left")
            << QStringList{"Preset_.vpr", ".vpr"} << QStringList{"Preset_.vpr", ".vpr"};
        // Both Preset_mine.vpr and mine.vpr shorten to "mine", so both show their file names.
        // Web.vpr clashes with nothing and keeps its short name.
        QTest::newRow("two files, one name") << QStringList{"Preset_mine.vpr", "Web.vpr", "mine.vpr"}
                                             << QStringList{"Preset_mine.vpr", "Web", "mine.vpr"};
        // Going back to file names makes a new pair: that goes back as well.
        QTest::newRow("a file name that reads like another name")
            << QStringList{"Preset_a.vpr", "Preset_a.vpr.vpr", "a.vpr"}
            << QStringList{"Preset_a.vpr", "Preset_a.vpr.vpr", "a.vpr"};
        QTest::newRow("the prefix only once")
            << QStringList{"Preset_Preset_X.vpr"} << QStringList{"Preset_X"};
    }
    // Works on name lists alone, without files or a window, and expects the names in the order of
    // the files. In the chain row, Preset_a.vpr and a.vpr both shorten to "a" and go back to file
    // names. Preset_a.vpr.vpr had shortened to "Preset_a.vpr", which is now taken, so it goes back
    // too.
    void menuNames() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, names);
        QCOMPARE(batch::presetMenuNames(files), names);
    }

    // A name shared by two files: each entry loads its own file.
    void sharedNameLoadsItsOwnFile() {
        window_->get<HUDSlider>("encodeBlurLevel")->setValue(4);
        QVERIFY(GlobalFunctions::UserPreset_Save("mine"));
        window_->get<HUDSlider>("encodeBlurLevel")->setValue(7);
        QVERIFY(GlobalFunctions::UserPreset_Save("other"));
        // Saving puts the prefix on the name, so a file without it has to come from a rename.
        // Afterwards mine.vpr holds blur level 7 and Preset_mine.vpr holds 4.
        QVERIFY(QFile::rename(presetPath("Preset_other.vpr"), presetPath("mine.vpr")));
        for (const auto& [entry, blur] : {std::pair<QString, int>{"mine.vpr", 7}, {"Preset_mine.vpr", 4}}) {
            // Clears the level loaded in the previous round, so it cannot be mistaken for this
            // entry's value.
            window_->reset();
            QStringList offered;
            // The copy "entry = entry" is needed because C++17 does not let a lambda capture a
            // structured binding directly.
            batch::batchHooks().choosePopupItem = [&, entry = entry](const QStringList& items) {
                offered = items;
                return entry;
            };
            GlobalFunctions::UserPreset_ShowMenu();
            QCOMPARE(offered, (QStringList{"Preset_mine.vpr", "mine.vpr"}));
            QCOMPARE(window_->get<HUDSlider>("encodeBlurLevel")->value(), blur);
        }
    }

    void menuWithoutPresets_data() {
        QTest::addColumn<bool>("makeFolder");
        QTest::newRow("no folder") << false;
        QTest::newRow("empty folder") << true;
    }
    void menuWithoutPresets() {
        QFETCH(bool, makeFolder);
        // init() has removed the folder, so it is absent unless this row makes it. Both rows
        // expect the same message.
        if (makeFolder) QVERIFY(QDir().mkpath(batch::presetsFolder(false)));
        Messages messages;
        // Records whether the chooser was called at all: with nothing to list, the message takes
        // the menu's place.
        bool popped = false;
        batch::batchHooks().choosePopupItem = [&](const QStringList&) {
            popped = true;
            return QString();
        };
        GlobalFunctions::UserPreset_ShowMenu();
        QCOMPARE(messages.shown, QStringList{"No User Presets Found."});
        QVERIFY(!popped);
    }

    void dismissedMenuChangesNothing() {
        setGoldenValues(*window_);
        QVERIFY(GlobalFunctions::UserPreset_Save("X"));
        // The saved preset now differs from the window, so loading it by mistake would show in the
        // comparison.
        window_->reset();
        const QStringList before = presetValues(window_.get());
        // An empty text from the chooser means that no entry was picked.
        batch::batchHooks().choosePopupItem = [](const QStringList&) { return QString(); };
        GlobalFunctions::UserPreset_ShowMenu();
        QCOMPARE(presetValues(window_.get()), before);
    }
};

// Supplies main() with the Qt application object that the window's widgets need. The moc file is
// included below because a class with Q_OBJECT defined in a .cpp file needs its generated code in
// the same translation unit.
QTEST_MAIN(TestUserPresets)
#include "test_userpresets.moc"
