#ifndef KYRUT_IMAGE_INTERRUPT_CLEANUP_H
#define KYRUT_IMAGE_INTERRUPT_CLEANUP_H

#include <signal.h>

#include <cstddef>
#include <string>

namespace kyrut_image {

// While it lives, SIGINT, SIGTERM, SIGQUIT and SIGHUP first remove the file
// last remembered, if any, then end the process by that same signal, as they
// would have. A signal that the process started with ignored stays ignored.
// One at a time in a process; the previous handlers come back when it ends.
class InterruptCleanup {
public:
    // The longest path, in bytes, that can be remembered.
    static constexpr std::size_t kMaxPath = 4095;

    InterruptCleanup();
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // Holds those signals back while it lives: a file created or renamed and
    // then remembered or forgotten under one has no signal in between.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        sigset_t mPrevious;
    };

    // Call each under a Hold. A path longer than kMaxPath bytes is not
    // remembered: check before creating the file.
    void Remember(const std::string& path);
    void Forget();

private:
    struct sigaction mPrevious[4];
};

}  // namespace kyrut_image

#endif
