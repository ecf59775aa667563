#include "widgets/AKCore.h"

#include "widgets/AKTimer.h"
#include "widgets/ContentRect.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
struct SchedulerState {
    std::vector<AKTaskPtr> tasks;
    QPointer<AKTimer> timer;
};

SchedulerState& state() {
    static SchedulerState s;
    return s;
}

bool isListed(const AKTaskPtr& task) {
    const auto& tasks = state().tasks;
    return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}
} // namespace

void AKCore::Run(const AKTaskPtr& task) {
    if (!task || isListed(task)) return;
    Start();
    auto& tasks = state().tasks;
    // A task whose item is gone conflicts with nothing: a null item is not "the same object".
    if (QWidget* item = task->Item()) {
        // The size is read anew each step: Cancel below shortens the list.
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const AKTaskPtr listed = tasks[i];
            if (listed->Item() != item) continue;
            if (listed->ConflictResolutionAction == 0) {
                listed->setNextTask(task);
                return;
            }
            if (listed->ConflictResolutionAction == 1) {
                Cancel(listed);
                break;
            }
        }
    }
    tasks.push_back(task);
}

void AKCore::Cancel(const AKTaskPtr& task) {
    if (!task) return;
    auto& tasks = state().tasks;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
}

std::shared_ptr<AKMoveTask> AKCore::NewMoveTask(QWidget* control) {
    if (!control) return nullptr;
    return std::make_shared<AKMoveTask>(control);
}

std::shared_ptr<AKMoveTask> AKCore::Animate(QWidget* control, const QRect& rect, double duration,
                                            int easing) {
    std::shared_ptr<AKMoveTask> task = NewMoveTask(control);
    if (!task) return nullptr;
    task->Duration = duration;
    task->NewRect = rect;
    task->EasingMethod = easing;
    Run(task);
    return task;
}

std::optional<QRect> AKCore::ContentRect(const QWidget* item) {
    return ContentRect::read(item);
}

bool AKCore::setContentRect(QWidget* item, const QRect& rect) {
    return ContentRect::assign(item, rect);
}

double AKCore::FramePeriod() {
    return 1'000'000.0 / FPS;
}

const std::vector<AKTaskPtr>& AKCore::Tasks() {
    return state().tasks;
}

AKTimer* AKCore::AnimTimer() {
    return state().timer.data();
}

void AKCore::Start() {
    SchedulerState& s = state();
    if (s.timer) return;
    s.timer = new AKTimer(QCoreApplication::instance());
    s.timer->start();
}

void AKCore::Stop() {
    SchedulerState& s = state();
    if (!s.timer) return;
    s.timer->stop();
    // Stop runs inside the timer's own timeout: free it once that emission has returned.
    s.timer->deleteLater();
    s.timer = nullptr;
}

void AKCore::Tick() {
    auto& tasks = state().tasks;
    AKTaskPtr current;
    try {
        // Frame pass. Tasks listed during it (by a Started or Perform) are visited in it.
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            current = tasks[i];
            if (!current->HasStarted()) current->Start();
            const double period = FramePeriod();
            const double now = AKTimer::Microseconds();
            if (now - current->LastFrameTime >= period) {
                current->Perform(false);
                current->LastFrameTime = AKTimer::Microseconds();
            }
        }
        // Completion pass, from the last index as it stood at the start of the pass downwards,
        // so removals do not move the entries still to be visited.
        for (std::size_t n = tasks.size(); n-- > 0;) {
            // A successor's Run may cancel earlier tasks and shorten the list under us.
            if (n >= tasks.size()) continue;
            current = tasks[n];
            if (!current->HasCompleted()) continue;
            current->Perform(true);
            // Found again by identity: code run by the final frame may have changed the list.
            const auto at = std::find(tasks.begin(), tasks.end(), current);
            if (at != tasks.end()) tasks.erase(at);
            if (const AKTaskPtr next = current->NextTask()) Run(next);
            if (current->OnCompleteAction) current->OnCompleteAction(current);
        }
        current.reset();
    } catch (const std::exception& e) {
        qWarning("Animation task %llu failed and was dropped: %s",
                 static_cast<unsigned long long>(current ? current->UniqueID() : 0), e.what());
        Cancel(current);
    } catch (...) {
        qWarning("Animation task %llu failed and was dropped",
                 static_cast<unsigned long long>(current ? current->UniqueID() : 0));
        Cancel(current);
    }
    if (tasks.empty()) Stop();
}
