// The same routines built for AVX2, chosen at run time where the processor has
// it: three-operand encodings, absolute values, minimum and blend instructions
// shorten each step. Only this file's own functions are built for AVX2; the
// headers it shares with the rest are included before the switch so that no
// inline function compiled for AVX2 can stand in for the ordinary one.
#include "XOBPngUnfilterRoutines.h"

#if XOB_PNG_UNFILTER_SIMD

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define XOB_PNG_SIMD_NAMESPACE xob_png_avx2
#define XOB_PNG_SIMD_AVX2 1
#include "XOBPngUnfilterSimd.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const XOBPngUnfilterRoutines& XOBPngAvx2UnfilterRoutines() noexcept {
    return xob_png_avx2::kRoutines;
}

#endif
