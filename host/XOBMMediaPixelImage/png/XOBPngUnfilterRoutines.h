#ifndef XOB_PNG_UNFILTER_ROUTINES_H
#define XOB_PNG_UNFILTER_ROUTINES_H

// The filter routines of one instruction set, internal to the unfilter files.

#include <cstddef>

// The SIMD routines are x86-64 ones: SSE2, which every such processor has, and
// AVX2, used where the processor reports it. Define XOB_PNG_NO_SIMD to build
// the portable loops alone.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(XOB_PNG_NO_SIMD)
#define XOB_PNG_UNFILTER_SIMD 1
#else
#define XOB_PNG_UNFILTER_SIMD 0
#endif

// Undoes one filter on a row of `size` bytes (as XOBUnfilterPngRow).
using XOBPngRowRoutine = void (*)(const unsigned char* __restrict filtered,
                                  const unsigned char* __restrict previous,
                                  unsigned char* __restrict row, std::size_t size);
// Undoes Paeth on two rows in a row (as XOBUnfilterPngRowPair), rows of at
// least two pixels.
using XOBPngPairRoutine = void (*)(const unsigned char* __restrict filtered0,
                                   const unsigned char* __restrict filtered1,
                                   const unsigned char* __restrict previous,
                                   unsigned char* __restrict row0, unsigned char* __restrict row1,
                                   std::size_t size);
// Undoes the filters of four rows in a row (as XOBUnfilterPngRowQuad), their
// types all known.
using XOBPngQuadRoutine = void (*)(const unsigned* filterTypes,
                                   const unsigned char* const* filtered,
                                   const unsigned char* __restrict previous,
                                   unsigned char* const* rows, std::size_t size);

// The filters that chain along the row, Sub, Average and Paeth, by stride:
// 1, 2, 3, 4, 6 and 8 (5 and 7 do not occur).
constexpr int kXOBPngStrideSlot[9] = {-1, 0, 1, 2, 3, -1, 4, -1, 5};

struct XOBPngUnfilterRoutines {
    XOBPngRowRoutine mUp;
    XOBPngRowRoutine mChained[3][6];
    // Paeth pairs of 3-, 4- and 8-byte pixels; null where rows go one at a time.
    XOBPngPairRoutine mPaethPair3;
    XOBPngPairRoutine mPaethPair4;
    XOBPngPairRoutine mPaethPair8;
    // Quads of 3- and 4-byte pixels; null where there is no such path.
    XOBPngQuadRoutine mQuad3;
    XOBPngQuadRoutine mQuad4;
};

#if XOB_PNG_UNFILTER_SIMD
const XOBPngUnfilterRoutines& XOBPngSse2UnfilterRoutines() noexcept;
const XOBPngUnfilterRoutines& XOBPngAvx2UnfilterRoutines() noexcept;
#endif

#endif
