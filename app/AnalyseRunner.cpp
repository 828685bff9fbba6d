/*
 * Runs the work on a pool of threads that take file indexes in turn and park their results in a
 * ring of slots; the calling thread hands the results to done strictly by index. A worker may
 * start index i only while i < given + window, so the indexes in flight map to distinct slots.
 */
#include "AnalyseRunner.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

// The affinity mask counts the cores this process is allowed, which can be fewer than the machine
// has; hardware_concurrency and then 1 are the fallbacks.
int CoreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

int RunInOrder(size_t count, int jobs, const std::function<ANALYSE_RESULT(size_t)>& work,
                const std::function<void(size_t, ANALYSE_RESULT&)>& done,
                const std::function<void()>& tick) {
    auto alone = [&] {
        for (size_t i = 0; i < count; ++i) {
            ANALYSE_RESULT r = work(i);
            done(i, r);
        }
        return 1;
    };
    if (jobs <= 1 || count <= 1) return alone();
    // With 2 jobs the window is 8: while file 3 is the next to be handed on, workers may start up
    // to file 10, and file 11 waits.
    const size_t window = 4 * size_t(jobs);
    std::vector<std::optional<ANALYSE_RESULT>> slots(window); // result i in slot i % window
    std::mutex lock;
    std::condition_variable canStart, finished;
    size_t next = 0, given = 0; // next file to start, next result to hand on

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> l(lock);
                canStart.wait(l, [&] { return next >= count || next < given + window; });
                if (next >= count) return;
                i = next++;
            }
            ANALYSE_RESULT r = work(i);
            {
                std::lock_guard<std::mutex> l(lock);
                slots[i % window] = std::move(r);
            }
            // Only the calling thread waits on finished, so waking one waiter is enough.
            finished.notify_one();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (size_t t = 0; t < size_t(jobs) && t < count; ++t)
            threads.emplace_back(worker);
    } catch (const std::system_error&) { // no resources for another thread
    }
    // When not even one thread started, all the work runs on the calling thread.
    if (threads.empty()) return alone();

    while (given < count) {
        std::unique_lock<std::mutex> l(lock);
        std::optional<ANALYSE_RESULT>& slot = slots[given % window];
        if (!finished.wait_for(l, std::chrono::milliseconds(100),
                               [&] { return slot.has_value(); })) {
            l.unlock();
            if (tick) tick();
            continue;
        }
        ANALYSE_RESULT r = std::move(*slot);
        slot.reset();
        const size_t i = given++;
        l.unlock();
        // Handing on a result moves the window forward, so every waiting worker is woken; done
        // runs after the lock is released so the workers keep going meanwhile.
        canStart.notify_all();
        done(i, r);
    }
    for (std::thread& t : threads)
        t.join();
    return int(threads.size());
}
