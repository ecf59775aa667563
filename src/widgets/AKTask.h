#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class AKTask;
using AKTaskPtr = std::shared_ptr<AKTask>;

// One timed change of one widget (its item), advanced frame by frame by AKCore.
//
// Main thread only. Tasks are shared: the scheduler's list, a predecessor's chain and the
// caller may all hold one. The item is watched, not owned: a destroyed item turns the task's
// frames into no-ops while its time still runs out. Tasks are told apart by identity.
class AKTask {
public:
    using AKCompletionDelegate = std::function<void(const AKTaskPtr&)>;

    virtual ~AKTask() = default;
    AKTask(const AKTask&) = delete;
    AKTask& operator=(const AKTask&) = delete;

    // What AKCore::Run does when a later task for the same item meets this listed one:
    // 0 chain it behind this task, 1 cancel this task and list the new one, other values
    // pass this task over.
    int ConflictResolutionAction = 0;
    // Clock reading after this task's last frame; written by the scheduler.
    double LastFrameTime = 0;
    AKCompletionDelegate OnCompleteAction;

    // A process-wide serial number, for logs; equality is identity.
    std::uint64_t UniqueID() const { return mIdentifier; }

    QWidget* Item() const { return pItem.data(); }
    // True when the task was made for an item; the item may have been destroyed since.
    bool HasItem() const { return pHadItem; }

    const AKTaskPtr& NextTask() const { return pNextTask; }
    // Appends task at the end of the chain that begins here; null, a task already in this chain
    // and a task whose own chain leads back here change nothing.
    void setNextTask(const AKTaskPtr& task);

    // Records the start time, then calls Started().
    void Start();
    bool HasStarted() const { return pStarted; }
    double StartTime() const { return pStartTime; }
    // Microseconds since Start (since clock 0 before it).
    double RunTime() const;

    // done false: show the frame for now; done true: put the item in its final state.
    virtual void Perform(bool done) { (void)done; }
    virtual bool HasCompleted() const = 0;

protected:
    // item may be null for a task without one; the move task refuses null itself.
    explicit AKTask(QWidget* item);
    virtual void Started() {}

private:
    std::uint64_t mIdentifier;
    QPointer<QWidget> pItem;
    bool pHadItem;
    AKTaskPtr pNextTask;
    double pStartTime = 0;
    bool pStarted = false;
};
