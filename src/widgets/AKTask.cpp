#include "widgets/AKTask.h"

#include "widgets/AKTimer.h"

#include <atomic>

namespace {
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{1};
    return serial.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

AKTask::AKTask(QWidget* item) : mIdentifier(nextSerial()), pItem(item), pHadItem(item != nullptr) {}

void AKTask::setNextTask(const AKTaskPtr& task) {
    if (!task) return;
    // A chain that led back to this task would make every later walk of it endless (and keep
    // its tasks alive for ever): refuse a task that has this one in its own chain.
    for (const AKTask* t = task.get(); t; t = t->pNextTask.get())
        if (t == this) return;
    // Walk to the end of the chain; a task chained behind itself would loop forever.
    AKTask* last = this;
    while (last->pNextTask) {
        if (last->pNextTask == task) return;
        last = last->pNextTask.get();
    }
    if (last == task.get()) return;
    last->pNextTask = task;
}

void AKTask::Start() {
    pStartTime = AKTimer::Microseconds();
    pStarted = true;
    Started();
}

double AKTask::RunTime() const {
    return AKTimer::Microseconds() - pStartTime;
}
