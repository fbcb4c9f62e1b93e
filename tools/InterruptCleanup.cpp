#include "InterruptCleanup.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace kyrut_image {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// Read by the handler: only async-signal-safe work on a buffer that is
// written with the signals held back, so it never sees half a path.
char gPath[InterruptCleanup::kMaxPath + 1];

void RemoveAndResignal(int signal) {
    if (gPath[0] != '\0') ::unlink(gPath);
    // The default action, raised again: the process ends by this signal, as a
    // shell or a parent waiting on it expects. It is blocked until return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t SignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
    struct sigaction action {};
    action.sa_handler = &RemoveAndResignal;
    action.sa_mask = SignalSet();  // one cleanup at a time
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &mPrevious[i]);
        if (mPrevious[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
}

InterruptCleanup::~InterruptCleanup() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &mPrevious[i], nullptr);
    }
    gPath[0] = '\0';
}

InterruptCleanup::Hold::Hold() {
    const sigset_t set = SignalSet();
    sigprocmask(SIG_BLOCK, &set, &mPrevious);
}

InterruptCleanup::Hold::~Hold() { sigprocmask(SIG_SETMASK, &mPrevious, nullptr); }

void InterruptCleanup::Remember(const std::string& path) {
    if (path.size() > kMaxPath) {
        gPath[0] = '\0';  // never a part of it: that would name another file
        return;
    }
    std::memcpy(gPath, path.data(), path.size());
    gPath[path.size()] = '\0';
}

void InterruptCleanup::Forget() { gPath[0] = '\0'; }

}  // namespace kyrut_image
