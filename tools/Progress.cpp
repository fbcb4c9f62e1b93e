#include "Progress.h"

#include <unistd.h>

#include <iostream>

namespace kyrut_image {

Progress::Progress(std::size_t total)
    : mTotal(total), mEnabled(total > kProgressAbove && isatty(STDERR_FILENO) == 1) {}

void Progress::Show(std::size_t done) {
    if (!mEnabled) return;
    std::cerr << "\rkyrut-image: " << done << " of " << mTotal << " names" << std::flush;
    mShown = true;
}

void Progress::Clear() {
    if (!mShown) return;
    std::cerr << "\r\033[K" << std::flush;  // back to the start, then erase to the end
    mShown = false;
}

}  // namespace kyrut_image
