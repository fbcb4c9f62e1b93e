#ifndef KYRUT_IMAGE_PROGRESS_H
#define KYRUT_IMAGE_PROGRESS_H

#include <cstddef>

namespace kyrut_image {

// "kyrut-image: 1234 of 5000 names" on stderr, redrawn in place, for a long
// run watched on a terminal: shown only when stderr is a terminal and there
// are more than kProgressAbove steps. Otherwise every call does nothing.
inline constexpr std::size_t kProgressAbove = 100;

class Progress {
public:
    explicit Progress(std::size_t total);

    // Redraws the line with `done` steps done.
    void Show(std::size_t done);
    // Takes the line away, so that another message starts on a clean line.
    void Clear();

private:
    std::size_t mTotal;
    bool mEnabled;
    bool mShown = false;
};

}  // namespace kyrut_image

#endif
