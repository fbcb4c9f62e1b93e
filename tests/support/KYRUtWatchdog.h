#ifndef KYRUT_WATCHDOG_H
#define KYRUT_WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the whole test program with a message when it is still alive
// `seconds` after the watchdog was made: a call that should return at once but
// blocks then fails the test rather than hanging it. Generous on purpose, so
// that a slow machine or a memory checker never trips it; it measures nothing.
class KYRUtWatchdog {
public:
    KYRUtWatchdog(std::string what, int seconds = 30)
        : mThread([this, what = std::move(what), seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mOver; })) {
                  std::fprintf(stderr, "watchdog: %s still blocked after %d s\n", what.c_str(),
                               seconds);
                  std::_Exit(1);
              }
          }) {}
    ~KYRUtWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mOver = true;
        }
        mDone.notify_one();
        mThread.join();
    }
    KYRUtWatchdog(const KYRUtWatchdog&) = delete;
    KYRUtWatchdog& operator=(const KYRUtWatchdog&) = delete;

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mOver = false;
    std::thread mThread;  // last: started once the members it uses are built
};

#endif
