#ifndef KYRUT_IMAGE_TEST_SUPPORT_H
#define KYRUT_IMAGE_TEST_SUPPORT_H

#include <cstdint>

#include "KYRUtImageUtils.h"
#include "KYRUtRefCount.h"

// The library's private counter of generated names, reached by its symbol so
// that tests can start it where they need it (the wrap at 2^32, names that
// are already cached) without a test hook in the public class.
extern std::uint32_t gKYRUtImageCounter __asm__("_ZN15KYRUtImageUtils13mImageCounterE");

#endif
