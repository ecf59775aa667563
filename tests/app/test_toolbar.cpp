// The main toolbar: the default set, the identifier lookup, the buttons' sizes and images, the
// arrangement kept between runs and the customise dialog.
#include "AppTestUtil.h"
#include "TestWaits.h"

#include "app/CustomizeToolbarDialog.h"
#include "app/NSToolbarMain.h"
#include "core/Translations.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace {
// Short names for the two kinds of space, which may stand several times in an arrangement, while
// the lists below name the buttons by their label text.
const QString S = NSToolbarMain::NSToolbarSpaceItemIdentifier;
const QString F = NSToolbarMain::NSToolbarFlexibleSpaceItemIdentifier;

// The default arrangement holds twelve entries: eight buttons, three fixed spaces and one flexible
// one. Other tests lean on the positions, such as Convert at index 9 and the flexible space at
// index 10, so a change here moves those numbers too.
const QStringList kDefault{
    "Add",     S, "Uncheck",     "Remove", "Remove Converted", "Quick Look", S, S, "Image Settings",
    "Convert", F, "User Presets"};

// The identifiers in the order their widgets stand on screen, spaces by their kind.
QStringList onScreen(NSToolbarMain* tb) {
    // Each widget is kept with its x position, because the result has to tell what the layout did
    // and not the order in which the actions were added.
    QList<QPair<int, QString>> found;
    for (QAction* a : tb->actions()) {
        QWidget* w = tb->widgetForAction(a);
        if (!w || !w->isVisible()) continue;
        // Only real items carry an identifier. Any other visible widget counts as a space, and its
        // horizontal size policy tells the kind: Expanding is the flexible space, everything else
        // the fixed one.
        if (auto* item = qobject_cast<ToolbarItem*>(w))
            found << qMakePair(w->x(), item->itemIdentifier());
        else
            found << qMakePair(w->x(), w->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ? F : S);
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& p : found)
        out << p.second;
    return out;
}
} // namespace

// Every test starts from the window init() makes and reaches its toolbar through tb(). tb() asks
// for the current MainWindow at each call, so it stays right after a test has deleted the window
// and had a new one built; a toolbar pointer kept across that would dangle.
class TestToolbar : public QObject {
    Q_OBJECT
    NSToolbarMain* tb() { return MainWindow::instance()->MainToolbar(); }

private Q_SLOTS:
    // The tests count on freshWindow() to give the default arrangement, even after a test that
    // left another one behind.
    void init() {
        QVERIFY(QTest::qWaitForWindowExposed(apptest::freshWindow()));
        // A failed check returns from its test at once, before the line that takes the hook away,
        // so it is cleared here too and cannot reach the next test.
        NSToolbarMain::setCustomizeHook({});
    }

    void defaultSetOnAFirstStart() {
        QCOMPARE(tb()->Event_toolbarDefaultItemIdentifiers(), kDefault);
        // The allowed set is the default set itself, repeated spaces included.
        QCOMPARE(tb()->Event_toolbarAllowedItemIdentifiers(), kDefault);
        QCOMPARE(tb()->currentIdentifiers(), kDefault);
        // onScreen() reads positions and visibility, which settle only when the layout has run, so
        // the comparison is repeated until it holds or the time is up. currentIdentifiers() above
        // is compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), kDefault, testwaits::kWorkMs);
        QCOMPARE(tb()->identifier(), QString("my_application_mainToolbar"));
        QVERIFY(tb()->autosavesConfiguration() && tb()->allowsUserCustomization());
        QCOMPARE(tb()->displayMode(), 1);
        QCOMPARE(tb()->sizeMode(), 1);
        // The flexible space pushes User Presets to the right end.
        ToolbarItem* last = tb()->BtUserPresetItem;
        // The gap between the item's right edge and the toolbar's own may be up to 19 pixels,
        // which leaves room for margins.
        QVERIFY(tb()->width() - (last->x() + last->width()) < 20);
    }

    // Lookup ignores case but gives back the item with its own spelling, so "rEMOVE cONVERTED"
    // finds "Remove Converted". Unknown names and spaces find no item.
    void lookup_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");
        QTest::newRow("Add") << "Add"
                             << "Add";
        QTest::newRow("case ignored") << "rEMOVE cONVERTED"
                                      << "Remove Converted";
        QTest::newRow("Quick Look") << "Quick Look"
                                    << "Quick Look";
        QTest::newRow("User Presets") << "user presets"
                                      << "User Presets";
        QTest::newRow("unknown") << "Rotate"
                                 << "";
        QTest::newRow("a space has no item") << S << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void lookup() {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        ToolbarItem* a = tb()->Event_itemForItemIdentifier(asked, true);
        // A miss is a null pointer, turned into an empty QString so that hits and misses go
        // through the same comparison.
        QCOMPARE(a ? a->itemIdentifier() : QString(), found);
        // The same object whatever the flag says.
        QCOMPARE(tb()->Event_itemForItemIdentifier(asked, false), a);
    }

    // One row for each of the eight items, with its button's width and its image's size. Most
    // buttons are 38 wide; Image Settings has 44 and Convert 64.
    void itemsAndButtons_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("image");
        QTest::newRow("Add") << "Add" << 38 << QSize(16, 16);
        QTest::newRow("Uncheck") << "Uncheck" << 38 << QSize(20, 20);
        QTest::newRow("Remove") << "Remove" << 38 << QSize(16, 18);
        QTest::newRow("Remove Converted") << "Remove Converted" << 38 << QSize(16, 16);
        QTest::newRow("Quick Look") << "Quick Look" << 38 << QSize(26, 24);
        QTest::newRow("Image Settings") << "Image Settings" << 44 << QSize(28, 24);
        QTest::newRow("Convert") << "Convert" << 64 << QSize(22, 16);
        QTest::newRow("User Presets") << "User Presets" << 38 << QSize(17, 17);
    }
    void itemsAndButtons() {
        QFETCH(QString, id);
        ToolbarItem* item = tb()->Event_itemForItemIdentifier(id, false);
        QVERIFY(item);
        QCOMPARE(item->label(), id);
        QCOMPARE(item->paletteLabel(), id);
        auto* button = qobject_cast<ToolbarButton*>(item->view());
        QVERIFY(button);
        // QTEST compares with the column of that name in the current row, so width and image need
        // no QFETCH of their own.
        QTEST(button->width(), "width");
        QCOMPARE(button->height(), 23);
        QCOMPARE(button->bezelStyle(), 11);
        QTEST(button->imageSize(), "image");
        QVERIFY2(button->hasImage(), "template drawn");
        QVERIFY(button->text().isEmpty());
        // The label stands under the button.
        QVERIFY(item->labelWidget()->geometry().top() >= button->geometry().bottom());
    }

    void translatedLabelsAreTheIdentifiers() {
        // The table goes in before a new window is made, since the one from init() already has its
        // labels. Only two entries are translated, which leaves User Presets to show that a label
        // without a translation keeps its English text.
        Translations::install(
            {{"Translations._menuAdd", "Ajouter"}, {"Translations._menuConvert", "Convertir"}});
        QVERIFY(QTest::qWaitForWindowExposed(apptest::freshWindow()));
        QCOMPARE(tb()->BtAddItem->itemIdentifier(), QString("Ajouter"));
        QCOMPARE(tb()->BtAddItem->label(), QString("Ajouter"));
        QCOMPARE(tb()->Event_itemForItemIdentifier("ajouter", false), tb()->BtAddItem);
        // The translated text replaces the English identifier and is no second name beside it.
        QCOMPARE(tb()->Event_itemForItemIdentifier("Add", false), nullptr);
        QCOMPARE(tb()->Event_toolbarDefaultItemIdentifiers().value(9), QString("Convertir"));
        QCOMPARE(tb()->BtUserPresetItem->itemIdentifier(), QString("User Presets"));
        // An arrangement kept under another language keeps only what still names an item.
        tb()->setArrangement({"User Presets", "Ajouter"});
        Translations::install({});
        // The window is deleted and built again through instance(), as in a new run. freshWindow()
        // would not do here, because the tests expect the default arrangement from it, and the
        // kept one has to be read.
        delete MainWindow::existing();
        QVERIFY(QTest::qWaitForWindowExposed(MainWindow::instance()));
        // "Ajouter" names no item once the translations are gone, so of the two kept entries only
        // the untranslated one is left.
        QCOMPARE(tb()->currentIdentifiers(), QStringList{"User Presets"});
    }

    void arrangementIsKeptBetweenRuns() {
        // Both a subset and a new order: Convert now comes before Add, and five of the eight
        // buttons are left out.
        const QStringList mine{"Convert", S, "Add", F, "Quick Look"};
        tb()->setArrangement(mine);
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), mine, testwaits::kWorkMs);
        // An item outside the arrangement still exists as an object and is only hidden.
        QVERIFY(!tb()->BtRemoveAllItem->isVisible());
        // Read while the window is still open, so the arrangement has to be stored when it is set
        // and not when the window closes. The key is the toolbar's identifier() followed by
        // itemIdentifiers.
        QSettings kept(NSToolbarMain::configurationFile(), QSettings::IniFormat);
        QCOMPARE(kept.value("my_application_mainToolbar/itemIdentifiers").toStringList(), mine);
        delete MainWindow::existing();
        QVERIFY(QTest::qWaitForWindowExposed(MainWindow::instance()));
        QCOMPARE(tb()->currentIdentifiers(), mine);
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), mine, testwaits::kWorkMs);
        // Back to the default set; an empty arrangement is kept as such.
        tb()->setArrangement({});
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), QStringList(), testwaits::kWorkMs);
        tb()->setArrangement(kDefault);
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), kDefault, testwaits::kWorkMs);
    }

    void arrangementShowsAnItemOnceAndDropsUnknownNames() {
        // Seven names go in and four stay: "add" and "ADD" repeat the first "Add" without regard
        // to case, "Nonsense" names nothing, and both spaces are kept because a space may be
        // repeated.
        tb()->setArrangement({"Add", "add", "Nonsense", S, S, "ADD", "Convert"});
        QCOMPARE(tb()->currentIdentifiers(), (QStringList{"Add", S, S, "Convert"}));
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(tb()), (QStringList{"Add", S, S, "Convert"}), testwaits::kWorkMs);
    }

    void customizeDialog() {
        // The dialog is driven without being run, and the checks read the list it holds, not the
        // toolbar.
        CustomizeToolbarDialog d(tb());
        QCOMPARE(d.arrangement(), kDefault);
        QCOMPARE(d.available()->count(), 10); // eight items and the two kinds of space
        // A shown item cannot be added twice; a space can.
        d.available()->setCurrentRow(0);
        QVERIFY(!d.addButton()->isEnabled());
        // Removing Add from the front leaves eleven entries, the space first and User Presets last
        // at index 10.
        d.current()->setCurrentRow(0);
        QTest::mouseClick(d.removeButton(), Qt::LeftButton);
        QCOMPARE(d.arrangement().first(), S);
        d.available()->setCurrentRow(0);
        QVERIFY(d.addButton()->isEnabled());
        // The new entry goes in after the selected row, so selecting the last one puts Add at the
        // end, at index 11.
        d.current()->setCurrentRow(d.current()->count() - 1);
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        QCOMPARE(d.arrangement().last(), QString("Add"));
        // Adding also selects the new row, so the up button moves Add from 11 to 10 and User
        // Presets drops to 11. The tail from index 9 is then the flexible space, Add and User
        // Presets.
        QTest::mouseClick(d.upButton(), Qt::LeftButton);
        QCOMPARE(d.arrangement().mid(9), (QStringList{F, "Add", "User Presets"}));
        QCOMPARE(d.current()->item(10)->text(), QString("Add"));
        // The list shows a readable name for a space, while arrangement() gives its identifier.
        QCOMPARE(d.current()->item(9)->text(), QString("Flexible Space"));
        d.current()->setCurrentRow(0);
        QVERIFY(!d.upButton()->isEnabled());
        QTest::mouseClick(d.defaultButton(), Qt::LeftButton);
        QCOMPARE(d.arrangement(), kDefault);
    }

    void customizeAppliesOnlyWhatWasAccepted() {
        // The hook answers in place of the dialog. An empty optional stands for a cancelled dialog
        // and must leave the arrangement alone; a list stands for an accepted one and replaces the
        // arrangement as a whole.
        NSToolbarMain::setCustomizeHook([](NSToolbarMain*) { return std::optional<QStringList>(); });
        tb()->runCustomizePalette();
        QCOMPARE(tb()->currentIdentifiers(), kDefault);
        NSToolbarMain::setCustomizeHook(
            [](NSToolbarMain*) { return std::optional<QStringList>(QStringList{"Convert"}); });
        tb()->runCustomizePalette();
        QCOMPARE(tb()->currentIdentifiers(), QStringList{"Convert"});
        NSToolbarMain::setCustomizeHook({});
    }
};

VANTRELL_APP_TEST_MAIN(TestToolbar)
#include "test_toolbar.moc"
