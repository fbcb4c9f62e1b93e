// The SSE2 filter routines, which every x86-64 processor runs.
#include "XOBPngUnfilterRoutines.h"

#if XOB_PNG_UNFILTER_SIMD

#define XOB_PNG_SIMD_NAMESPACE xob_png_sse2
#define XOB_PNG_SIMD_AVX2 0
#include "XOBPngUnfilterSimd.h"

const XOBPngUnfilterRoutines& XOBPngSse2UnfilterRoutines() noexcept {
    return xob_png_sse2::kRoutines;
}

#endif
