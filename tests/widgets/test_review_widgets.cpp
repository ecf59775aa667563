// Faults found on review: handlers that delete the control that raised their event, selection
// indexes at the ends of the int range, and task chains that would close into a loop.
#include "HudTestUtil.h"

#include "widgets/AKCore.h"
#include "widgets/AKTask.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {
const QString kRows = QStringLiteral("Same as original\rJPEG\rPNG\rTIFF");

// A task without an item, for chain tests.
class PlainTask : public AKTask {
public:
    PlainTask() : AKTask(nullptr) {}
    bool HasCompleted() const override { return true; }
};

// A task that completes when told to and runs a callback in its final frame.
class HookTask : public AKTask {
public:
    HookTask() : AKTask(nullptr) {}
    bool done = false;
    int finals = 0;
    std::function<void()> onFinal;
    bool HasCompleted() const override { return done; }
    void Perform(bool final) override {
        if (!final) return;
        ++finals;
        if (onFinal) onFinal();
    }
};

int chainLength(const AKTaskPtr& first) {
    int n = 0;
    for (const AKTask* t = first.get(); t && n < 100; t = t->NextTask().get())
        ++n;
    return n;
}
} // namespace

class TestReviewWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sliderDeletedByItsHandler_data();
    void sliderDeletedByItsHandler();
    void popupDeletedByItsHandler_data();
    void popupDeletedByItsHandler();
    void popupIndexAtIntLimits_data();
    void popupIndexAtIntLimits();
    void chainNeverClosesIntoALoop();
    void finalFrameThatCancelsAnEarlierTask();
};

// The owner may close a page from a valueChanged handler: the slider must not touch itself after.
void TestReviewWidgets::sliderDeletedByItsHandler_data() {
    QTest::addColumn<QString>("trigger");
    QTest::newRow("value") << "value";
    QTest::newRow("Maximum") << "Maximum";
    QTest::newRow("Minimum") << "Minimum";
    QTest::newRow("open") << "open";
    QTest::newRow("drag") << "drag";
}

void TestReviewWidgets::sliderDeletedByItsHandler() {
    QFETCH(QString, trigger);
    QWidget window;
    QPointer<HUDSlider> slider = new HUDSlider(&window);
    slider->setMaximum(100);
    slider->setValue(50);
    slider->resize(138, 19);
    int reports = 0;
    QObject::connect(slider, &HUDSlider::valueChanged, &window, [&](float) {
        ++reports;
        delete slider.data();
    });
    if (trigger == "value")
        slider->setValue(70);
    else if (trigger == "Maximum")
        slider->setMaximum(10);
    else if (trigger == "Minimum")
        slider->setMinimum(80);
    else if (trigger == "open")
        slider->open();
    else
        hudtest::drag(slider, QPointF(130, 8));
    QCOMPARE(reports, 1);
    QVERIFY(!slider);
}

void TestReviewWidgets::popupDeletedByItsHandler_data() {
    QTest::addColumn<QString>("trigger");
    QTest::newRow("ListIndex") << "ListIndex";
    QTest::newRow("DeleteAllRows") << "DeleteAllRows";
}

void TestReviewWidgets::popupDeletedByItsHandler() {
    QFETCH(QString, trigger);
    QWidget window;
    QPointer<HUDPopupMenu> popup = new HUDPopupMenu(&window);
    popup->setInitialValue(kRows);
    popup->open();
    int changes = 0;
    QObject::connect(popup, &HUDPopupMenu::Change, &window, [&] {
        ++changes;
        delete popup.data();
    });
    if (trigger == "ListIndex")
        popup->setListIndex(2);
    else
        popup->DeleteAllRows();
    QCOMPARE(changes, 1);
    QVERIFY(!popup);
}

// A preset may carry any whole number as a row: it is kept, shows no text and marks no row.
void TestReviewWidgets::popupIndexAtIntLimits_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("INT_MAX") << INT_MAX;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void TestReviewWidgets::popupIndexAtIntLimits() {
    QFETCH(int, index);
    HUDPopupMenu popup;
    popup.resize(120, 20);
    popup.setInitialValue(kRows);
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    popup.setListIndex(index);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(popup.ListIndex(), index);
    QCOMPARE(popup.Text(), QString());
    popup.open();
    QCOMPARE(popup.Text(), QString());
    QCOMPARE(popup.ListCount(), 4);
    popup.AddRows({QStringLiteral("BMP")});
    QCOMPARE(popup.Text(), QString());
    QCOMPARE(popup.ListCount(), 5);
    QVERIFY(!hudtest::render(&popup).isNull());
}

// Chaining a task behind one of its own successors would make every later walk of the chain
// endless (and the tasks would keep each other alive): such an assignment changes nothing.
void TestReviewWidgets::chainNeverClosesIntoALoop() {
    auto a = std::make_shared<PlainTask>();
    auto b = std::make_shared<PlainTask>();
    auto c = std::make_shared<PlainTask>();
    a->setNextTask(b);
    b->setNextTask(a); // a is already ahead of b
    QVERIFY(!b->NextTask());
    a->setNextTask(c);
    QCOMPARE(chainLength(a), 3);
    QCOMPARE(a->NextTask(), AKTaskPtr(b));
    QCOMPARE(b->NextTask(), AKTaskPtr(c));
    c->setNextTask(a); // a closes the loop from further down
    QVERIFY(!c->NextTask());
    QCOMPARE(chainLength(a), 3);
    std::weak_ptr<AKTask> watch = a;
    a.reset();
    b.reset();
    c.reset();
    QVERIFY(watch.expired());
}

// The completion pass removes the task that completed, also when its final frame unlisted a task
// before it; removing by the old index would take the wrong task, or one past the end.
void TestReviewWidgets::finalFrameThatCancelsAnEarlierTask() {
    auto first = std::make_shared<HookTask>();
    auto second = std::make_shared<HookTask>();
    auto third = std::make_shared<HookTask>();
    auto fourth = std::make_shared<HookTask>();
    for (const auto& t : {first, second, third, fourth})
        AKCore::Run(t);
    third->done = true;
    third->onFinal = [&] { AKCore::Cancel(first); };
    AKCore::Tick();
    QCOMPARE(third->finals, 1);
    const std::vector<AKTaskPtr> left{second, fourth};
    QCOMPARE(AKCore::Tasks(), left);
    QCOMPARE(first->finals, 0);
    AKCore::Cancel(second);
    AKCore::Cancel(fourth);
    AKCore::Tick();
    QVERIFY(!AKCore::AnimTimer());
}

QTEST_MAIN(TestReviewWidgets)
#include "test_review_widgets.moc"
