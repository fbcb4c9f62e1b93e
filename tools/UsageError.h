#ifndef KYRUT_IMAGE_USAGE_ERROR_H
#define KYRUT_IMAGE_USAGE_ERROR_H

#include <stdexcept>

namespace kyrut_image {

// A command line the tool cannot run. The message says what is wrong; the
// caller adds the pointer to --help and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kyrut_image

#endif
