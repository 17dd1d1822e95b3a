/*
 * Runs periodic timers on one lazily started scheduler thread and tracks worker threads by
 * reserved ids. StartPeriodicTimer adds an entry with an absolute deadline and wakes
 * SchedulerLoop. The loop sleeps until the earliest deadline, runs that callback with the mutex
 * released, then moves its deadline on. StopPeriodicTimer removes an entry and waits out a call
 * already running, and StopScheduler ends the thread once no timer remains. The worker table maps
 * ids to std::thread objects, so FinishThread can join them and OnThread can compare identities.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/CrashSignals.h"

namespace platform {
namespace {

// next is an absolute MonotonicNs deadline, moved on by periodNs after each call.
struct Periodic {
    uint32_t id;
    uint64_t periodNs;
    uint64_t next;
    TimerCallback callback;
    uint32_t user;
};

// Heap objects that are never destroyed: threads may still look at them
// while the process exits.
struct Scheduler {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Periodic> timers;
    uint32_t running = 0;  // id whose callback runs now
    uint32_t nextId = 1;
    bool stop = false;
    std::thread* thread = nullptr;
    std::thread::id threadId;
};
Scheduler& Sched() {
    static Scheduler* s = new Scheduler;
    return *s;
}

std::chrono::steady_clock::time_point AsTimePoint(uint64_t ns) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

void SchedulerLoop() {
    Scheduler& s = Sched();
    std::unique_lock<std::mutex> lock(s.m);
    while (!s.stop) {
        if (s.timers.empty()) {
            s.cv.wait(lock);
            continue;
        }
        // A linear scan for the earliest deadline; on ties the first entry wins.
        auto due = std::min_element(s.timers.begin(), s.timers.end(),
                                    [](const Periodic& a, const Periodic& b) { return a.next < b.next; });
        uint64_t now = MonotonicNs();
        if (due->next > now) {
            // Waking early, through a new timer, a stop or a spurious wakeup, just re-evaluates
            // the loop.
            s.cv.wait_until(lock, AsTimePoint(due->next));
            continue;
        }
        // Copied before unlocking, because StopPeriodicTimer may erase the entry while the
        // callback runs.
        Periodic p = *due;
        s.running = p.id;
        lock.unlock();
        p.callback(p.user);
        lock.lock();
        s.running = 0;
        // Wakes StopPeriodicTimer callers waiting for running to change.
        s.cv.notify_all();
        // The entry is searched by id again; a timer stopped during its own callback is no longer
        // there and gets no further deadline.
        for (auto& t : s.timers) {
            if (t.id != p.id) continue;
            now = MonotonicNs();
            // Example: period 10 ms, next 100, the callback ends at 125. next becomes 110, which
            // is at or before now, so next = 125 + 10 - (15 % 10) = 130, staying on the 10 ms
            // grid.
            t.next += t.periodNs;
            // Ticks that are already past are dropped, not queued.
            if (t.next <= now) t.next = now + t.periodNs - (now - t.next) % t.periodNs;
            break;
        }
    }
}

// table owns the std::thread objects; ids holds their thread identities for OnThread.
struct Threads {
    std::mutex m;
    std::map<uint32_t, std::thread*> table;
    std::map<uint32_t, std::thread::id> ids;
    std::atomic<uint32_t> nextId{1};
};
Threads& Thr() {
    static Threads* t = new Threads;
    return *t;
}

}  // namespace

uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, uint32_t user) {
    // A zero period or a null callback is refused with id 0.
    if (periodMs == 0 || !callback) return 0;
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.m);
    uint32_t id = s.nextId++;
    // The counter skips 0 on wraparound, so 0 never names a timer.
    if (s.nextId == 0) s.nextId = 1;
    // In manual time an id is issued, but nothing is scheduled and no thread starts.
    if (IsManualTime()) return id;
    uint64_t period = static_cast<uint64_t>(periodMs) * 1'000'000ull;
    s.timers.push_back({id, period, MonotonicNs() + period, callback, user});
    if (!s.thread) {
        s.stop = false;
        // The thread is created under s.m, so the loop waits at its first lock until this call
        // returns.
        s.thread = new std::thread(SchedulerLoop);
        s.threadId = s.thread->get_id();
    }
    s.cv.notify_all();
    return id;
}

void StopPeriodicTimer(uint32_t id) {
    Scheduler& s = Sched();
    std::unique_lock<std::mutex> lock(s.m);
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [id](const Periodic& p) { return p.id == id; }),
                   s.timers.end());
    // On the scheduler thread, that is from a callback, running equals id until the callback
    // returns, so waiting there would never end. During a crash nothing is waited for.
    if (std::this_thread::get_id() != s.threadId && !CrashInProgress())
        s.cv.wait(lock, [&] { return s.running != id; });
    s.cv.notify_all();
}

void StopScheduler() {
    Scheduler& s = Sched();
    std::thread* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.m);
        // Does nothing while timers remain or when no thread runs.
        if (!s.thread || !s.timers.empty()) return;
        s.stop = true;
        t = s.thread;
        s.thread = nullptr;
        s.cv.notify_all();
    }
    // A thread cannot join itself, so on the scheduler thread, or during a crash, it is detached
    // instead.
    if (t->get_id() == std::this_thread::get_id() || CrashInProgress())
        t->detach();
    else
        t->join();
    delete t;
    std::lock_guard<std::mutex> lock(s.m);
    // Cleared so that StopPeriodicTimer no longer takes a thread for the finished scheduler.
    s.threadId = std::thread::id();
}

bool OnSchedulerThread() {
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.m);
    return s.thread && std::this_thread::get_id() == s.threadId;
}

uint32_t ReserveThreadId() {
    uint32_t id = Thr().nextId.fetch_add(1);
    // If the counter wrapped to 0, the next value is taken, so 0 never names a thread.
    return id == 0 ? Thr().nextId.fetch_add(1) : id;
}

bool StartThread(uint32_t id, ThreadProc proc, uint32_t arg) {
    if (!proc) return false;
    // In manual time this reports success without starting anything.
    if (IsManualTime()) return true;
    Threads& t = Thr();
    std::lock_guard<std::mutex> lock(t.m);
    // A thread that cannot be created shows up as false rather than as an exception.
    try {
        auto* th = new std::thread(proc, arg);
        t.table[id] = th;
        t.ids[id] = th->get_id();
    } catch (...) {
        return false;
    }
    return true;
}

void FinishThread(uint32_t id) {
    Threads& t = Thr();
    std::thread* th = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.m);
        auto it = t.table.find(id);
        // An unknown or already finished id does nothing.
        if (it == t.table.end()) return;
        th = it->second;
        t.table.erase(it);
        t.ids.erase(id);
    }
    // The entry is erased under the lock and the join happens outside it, so the ending thread can
    // still take t.m while it finishes.
    if (th->get_id() == std::this_thread::get_id() || CrashInProgress())
        th->detach();
    else
        th->join();
    delete th;
}

bool OnThread(uint32_t id) {
    Threads& t = Thr();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.ids.find(id);
    return it != t.ids.end() && it->second == std::this_thread::get_id();
}

}  // namespace platform
