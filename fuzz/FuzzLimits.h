#ifndef FUZZ_LIMITS_H
#define FUZZ_LIMITS_H

#include <cstddef>

#include "XOBPixelImage.h"

// The limits every fuzzer decodes under: small, so that each input is quick,
// and the side limit as shipped, so that long thin images are reached. The
// checks are the same at any limit. scripts/run-fuzzers runs the fuzzers with
// -malloc_limit_mb at the heap that XOBPixelImage.h promises for these limits
// (2 x 16 MiB + 1 MiB, and 1 MiB for the input itself, far larger than any
// seed), so that an allocation past the promise is a finding.
inline XOBImageLimits FuzzLimits() {
    XOBImageLimits limits;
    limits.mMaxDecodedBytes = std::size_t(16) << 20;
    limits.mMaxAncillaryBytes = std::size_t(1) << 20;
    return limits;
}

#endif
