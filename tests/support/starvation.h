#pragma once
// How much the machine held the test back while this lived: a thread of the
// test's own sleeps a moment, again and again, and adds up how much later
// than asked it woke. A bound in the wall's clock whose point is speed
// allows that much more: what the load did to the test, not what the
// program did.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tav::test {

class Starvation {
public:
    Starvation() : thread_([this] { run(); }) {}
    ~Starvation()
    {
        stop_ = true;
        thread_.join();
    }
    Starvation(const Starvation&) = delete;
    Starvation& operator=(const Starvation&) = delete;

    // The time the sleeps overslept in all, and the longest one, in ms.
    int totalMs() const { return int(totalUs_ / 1000); }
    int longestMs() const { return int(longestUs_ / 1000); }

private:
    void run()
    {
        using namespace std::chrono;
        constexpr auto nap = milliseconds(2);
        while (!stop_) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(nap);
            // A sleep wakes a little late on any machine: only the rest is
            // the load's.
            const long long late = duration_cast<microseconds>(steady_clock::now() - before - nap).count() - 200;
            if (late > 0) {
                totalUs_ += late;
                longestUs_ = std::max<long long>(longestUs_, late);
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> totalUs_{0};
    std::atomic<long long> longestUs_{0};
    std::thread thread_; // last: started once the rest is there
};

} // namespace tav::test
