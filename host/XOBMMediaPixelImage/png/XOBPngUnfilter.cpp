/*
 * Turns filtered PNG rows back into plain bytes, taking one, two, four or many rows a call. Filter
 * types are checked before a routine is picked, because the dispatch treats an unknown type as
 * Paeth. The routines come from a table that CurrentRoutines holds for the whole process, and that
 * table may have gaps: a missing single-row routine is replaced by the portable one, a missing
 * pair routine by two single rows, and a missing quad routine is reported to the caller. Rows go
 * from top to bottom, since a row is rebuilt from the finished row above it.
 */
#include "XOBPngUnfilter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XOBPngFormat.h"
#include "XOBPngUnfilterRoutines.h"

namespace {

using Byte = unsigned char;

void UpPortable(const Byte* __restrict filtered, const Byte* __restrict previous,
                Byte* __restrict row, std::size_t size) {
    // No byte depends on another of the same row, so the order is free here, unlike in the other
    // filters. Sums wrap modulo 256: 200 + 100 is stored as 44.
    for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<Byte>(filtered[i] + previous[i]);
}

template <int S>
void SubPortable(const Byte* __restrict filtered, const Byte* __restrict, Byte* __restrict row,
                 std::size_t size) {
    // The first pixel has no left neighbour, which counts as zero. The clamp keeps a row shorter
    // than one pixel inside its buffers, and the second loop then does not run.
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) row[i] = filtered[i];
    // The left byte is read from the output, not from the filtered input, so the loop must run
    // upwards: with S = 3, byte 6 needs the finished byte 3, which needed byte 0.
    for (std::size_t i = S; i < size; ++i) row[i] = static_cast<Byte>(filtered[i] + row[i - S]);
}

template <int S>
void AveragePortable(const Byte* __restrict filtered, const Byte* __restrict previous,
                     Byte* __restrict row, std::size_t size) {
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) {
        row[i] = static_cast<Byte>(filtered[i] + (previous[i] >> 1));
    }
    for (std::size_t i = S; i < size; ++i) {
        // The sum is taken in int, so its ninth bit survives the halving: left 255 and above 254
        // give 509 >> 1 = 254, and a stored 10 makes 264, kept as 8.
        row[i] = static_cast<Byte>(filtered[i] + ((row[i - S] + previous[i]) >> 1));
    }
}

// Picks the neighbour closest to left + up - upLeft; the distances are that formula with the
// common terms cancelled. The order of the comparisons settles ties, left first, then up, and must
// match the encoder's. For left 0, up 15, upLeft 10 the distances are 5, 10 and 5, so left wins
// the tie and the result is 0, not 10.
inline Byte PaethPredictor(int left, int up, int upLeft) {
    const int byLeft = std::abs(up - upLeft);
    const int byUp = std::abs(left - upLeft);
    const int byUpLeft = std::abs(left + up - 2 * upLeft);
    const int nearest = byLeft <= byUp && byLeft <= byUpLeft ? left
                        : byUp <= byUpLeft                   ? up
                                                             : upLeft;
    return static_cast<Byte>(nearest);
}

template <int S>
void PaethPortable(const Byte* __restrict filtered, const Byte* __restrict previous,
                   Byte* __restrict row, std::size_t size) {
    // With nothing to the left the predictor is always the byte above.
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<Byte>(filtered[i] + previous[i]);
    for (std::size_t i = S; i < size; ++i) {
        row[i] = static_cast<Byte>(filtered[i] +
                                   PaethPredictor(row[i - S], previous[i], previous[i - S]));
    }
}

// The rows of the inner table follow ChainedFilterSlot and its columns kXOBPngStrideSlot, so the
// order matters. Every stride is filled here, which lets Unfilter fall back on this table. The
// null pair and quad entries make rows go singly.
constexpr XOBPngUnfilterRoutines kPortable = {
    UpPortable,
    {
        {SubPortable<1>, SubPortable<2>, SubPortable<3>, SubPortable<4>, SubPortable<6>,
         SubPortable<8>},
        {AveragePortable<1>, AveragePortable<2>, AveragePortable<3>, AveragePortable<4>,
         AveragePortable<6>, AveragePortable<8>},
        {PaethPortable<1>, PaethPortable<2>, PaethPortable<3>, PaethPortable<4>, PaethPortable<6>,
         PaethPortable<8>},
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A path that is not built in ends up at the portable table without notice, so
// XOBUsePngUnfilterPath checks the path before it calls this.
const XOBPngUnfilterRoutines& RoutinesFor(XOBPngUnfilterPath path) {
#if XOB_PNG_UNFILTER_SIMD
    if (path == XOBPngUnfilterPath::kAvx2) return XOBPngAvx2UnfilterRoutines();
    if (path == XOBPngUnfilterPath::kSse2) return XOBPngSse2UnfilterRoutines();
#endif
    (void)path;
    return kPortable;
}

// The routines in use: the best path's unless a test asked for another.
const XOBPngUnfilterRoutines*& CurrentRoutines() {
    // The processor is asked once, on the first call. The pointer is returned by reference so that
    // XOBUsePngUnfilterPath can replace it.
    static const XOBPngUnfilterRoutines* current = &RoutinesFor(XOBBestPngUnfilterPath());
    return current;
}

int ChainedFilterSlot(unsigned filterType) {
    switch (static_cast<XOBPngFilter>(filterType)) {
        case XOBPngFilter::kSub:
            return 0;
        case XOBPngFilter::kAverage:
            return 1;
        // Unfilter has dealt with None and Up by now and its callers have refused types above 4,
        // so only Paeth is left.
        default:
            return 2;
    }
}

void Unfilter(const XOBPngUnfilterRoutines& routines, unsigned filterType, const Byte* filtered,
              const Byte* previous, Byte* row, std::size_t rowBytes, int stride) {
    switch (static_cast<XOBPngFilter>(filterType)) {
        case XOBPngFilter::kNone:
            std::memcpy(row, filtered, rowBytes);
            return;
        case XOBPngFilter::kUp:
            routines.mUp(filtered, previous, row, rowBytes);
            return;
        default: {
            const int slot = ChainedFilterSlot(filterType);
            // The stride must be 1, 2, 3, 4, 6 or 8; for others up to 8 the slot is -1, which
            // would index before the table.
            const int strideSlot = kXOBPngStrideSlot[stride];
            XOBPngRowRoutine routine = routines.mChained[slot][strideSlot];
            // The SIMD tables leave strides 1 and 2 null.
            if (!routine) routine = kPortable.mChained[slot][strideSlot];
            routine(filtered, previous, row, rowBytes);
        }
    }
}

constexpr auto kPaeth = static_cast<unsigned>(XOBPngFilter::kPaeth);

// Unfilter with the portable filter inlined, for rows so short that a call
// through the routines' table would cost more than the filter.
template <int S>
inline void UnfilterInline(unsigned filterType, const Byte* filtered, const Byte* previous,
                           Byte* row, std::size_t size) {
    switch (static_cast<XOBPngFilter>(filterType)) {
        case XOBPngFilter::kNone:
            std::memcpy(row, filtered, size);
            return;
        case XOBPngFilter::kSub:
            SubPortable<S>(filtered, previous, row, size);
            return;
        case XOBPngFilter::kUp:
            UpPortable(filtered, previous, row, size);
            return;
        case XOBPngFilter::kAverage:
            AveragePortable<S>(filtered, previous, row, size);
            return;
        default:
            PaethPortable<S>(filtered, previous, row, size);
    }
}

// Rows of one pixel: with nothing to the left, Sub is None, Paeth is Up and
// Average halves the byte above, so each byte is its stored byte plus the
// byte above shifted right by kAboveShift and masked by kAboveMask for the
// row's filter type. The row above stays in registers from row to row, and
// the rows take no branch on their types.
constexpr unsigned kAboveShift[5] = {0, 0, 0, 1, 0};
constexpr unsigned kAboveMask[5] = {0, 0, 0xff, 0x7f, 0xff};

template <int S>
std::uint32_t UnfilterPixelRows(const Byte* filtered, std::uint32_t count, const Byte* previous,
                                Byte* rows, std::size_t rowStep) {
    Byte up[S];
    std::memcpy(up, previous, S);
    for (std::uint32_t y = 0; y < count; ++y, filtered += S + 1) {
        const unsigned type = filtered[0];
        // This has to come before the lookups, as both tables end at type 4. The rows before y are
        // already complete.
        if (type > kPaeth) return y;
        const unsigned shift = kAboveShift[type];
        const unsigned mask = kAboveMask[type];
        for (int i = 0; i < S; ++i) {
            // With 201 above and 10 stored, Average gives (201 >> 1) + 10 = 110, Up gives 211, and
            // Sub, masked to zero, gives 10.
            up[i] = static_cast<Byte>(filtered[1 + i] + ((up[i] >> shift) & mask));
        }
        std::memcpy(rows + y * rowStep, up, S);
    }
    return count;
}

// Short rows one after another in one loop. Pixels of three bytes or more go
// through the routines of the path in use, which move a whole pixel a step;
// smaller ones through the portable filters inlined.
template <int S>
std::uint32_t UnfilterRows(const XOBPngUnfilterRoutines& routines, const Byte* filtered,
                           std::uint32_t count, const Byte* previous, Byte* rows,
                           std::size_t rowStep, std::size_t size) {
    // Rows of a single pixel need no left neighbour, so they take the loop without branches on the
    // type.
    if (size == S) return UnfilterPixelRows<S>(filtered, count, previous, rows, rowStep);
    for (std::uint32_t y = 0; y < count; ++y, filtered += size + 1) {
        const unsigned type = filtered[0];
        if (type > kPaeth) return y;
        Byte* const row = rows + y * rowStep;
        if constexpr (S >= 3) {
            Unfilter(routines, type, filtered + 1, previous, row, size, S);
        } else {
            UnfilterInline<S>(type, filtered + 1, previous, row, size);
        }
        // The next row reads this one from the output, so callers must not convert a finished row
        // in place before the call returns.
        previous = row;
    }
    return count;
}

}  // namespace

XOBPngUnfilterPath XOBBestPngUnfilterPath() noexcept {
#if XOB_PNG_UNFILTER_SIMD
    // SSE2 needs no test, being part of every x86-64 processor.
    return __builtin_cpu_supports("avx2") ? XOBPngUnfilterPath::kAvx2 : XOBPngUnfilterPath::kSse2;
#else
    return XOBPngUnfilterPath::kPortable;
#endif
}

bool XOBUsePngUnfilterPath(XOBPngUnfilterPath path) noexcept {
    // In a SIMD build SSE2 is accepted even where AVX2 is the best path, so both can be tested on
    // one machine; AVX2 is accepted only where the processor reports it.
    const bool runs = path == XOBPngUnfilterPath::kPortable ||
                      (XOB_PNG_UNFILTER_SIMD &&
                       (path == XOBPngUnfilterPath::kSse2 || XOBBestPngUnfilterPath() == path));
    if (runs) CurrentRoutines() = &RoutinesFor(path);
    return runs;
}

bool XOBUnfilterPngRow(unsigned filterType, const unsigned char* filtered,
                       const unsigned char* previous, unsigned char* row, std::size_t rowBytes,
                       int stride) noexcept {
    if (filterType > kPaeth) return false;
    Unfilter(*CurrentRoutines(), filterType, filtered, previous, row, rowBytes, stride);
    return true;
}

bool XOBUnfilterPngRowPair(unsigned filterType0, const unsigned char* filtered0,
                           unsigned filterType1, const unsigned char* filtered1,
                           const unsigned char* previous, unsigned char* row0, unsigned char* row1,
                           std::size_t rowBytes, int stride) noexcept {
    // Both types are checked before anything is written, so a bad second type leaves row0
    // untouched too.
    if (filterType0 > kPaeth || filterType1 > kPaeth) return false;
    const XOBPngUnfilterRoutines& routines = *CurrentRoutines();
    // The pair routines handle the first pixel of row 0 and the last of row 1 outside their loop
    // and need at least two pixels, which is 8 bytes at stride 4.
    if (filterType0 == kPaeth && filterType1 == kPaeth && rowBytes >= 2 * std::size_t(stride)) {
        const XOBPngPairRoutine pair = stride == 4   ? routines.mPaethPair4
                                       : stride == 3 ? routines.mPaethPair3
                                       : stride == 8 ? routines.mPaethPair8
                                                     : nullptr;
        if (pair) {
            pair(filtered0, filtered1, previous, row0, row1, rowBytes);
            return true;
        }
    }
    Unfilter(routines, filterType0, filtered0, previous, row0, rowBytes, stride);
    // This must follow the line above: row0 is now the finished row that row 1 is predicted from.
    Unfilter(routines, filterType1, filtered1, row0, row1, rowBytes, stride);
    return true;
}

bool XOBUnfilterPngRowQuad(const unsigned filterTypes[4], const unsigned char* const filtered[4],
                           const unsigned char* previous, unsigned char* const rows[4],
                           std::size_t rowBytes, int stride) noexcept {
    for (int k = 0; k < 4; ++k) {
        // The quad routine does not check types itself, and a refusal must leave all four rows
        // unwritten for the caller to try again in pairs.
        if (filterTypes[k] > kPaeth) return false;
    }
    const XOBPngUnfilterRoutines& routines = *CurrentRoutines();
    const XOBPngQuadRoutine quad = stride == 4   ? routines.mQuad4
                                   : stride == 3 ? routines.mQuad3
                                                 : nullptr;
    if (!quad) return false;
    quad(filterTypes, filtered, previous, rows, rowBytes);
    return true;
}

std::uint32_t XOBUnfilterPngRows(const unsigned char* filtered, std::uint32_t count,
                                 const unsigned char* previous, unsigned char* rows,
                                 std::size_t rowStep, std::size_t rowBytes, int stride) noexcept {
    const XOBPngUnfilterRoutines& routines = *CurrentRoutines();
    // Turns the run-time stride into a template argument, so that the pixel size is a constant in
    // the row loops. Stride 8 takes the default.
    switch (stride) {
        case 1:
            return UnfilterRows<1>(routines, filtered, count, previous, rows, rowStep, rowBytes);
        case 2:
            return UnfilterRows<2>(routines, filtered, count, previous, rows, rowStep, rowBytes);
        case 3:
            return UnfilterRows<3>(routines, filtered, count, previous, rows, rowStep, rowBytes);
        case 4:
            return UnfilterRows<4>(routines, filtered, count, previous, rows, rowStep, rowBytes);
        case 6:
            return UnfilterRows<6>(routines, filtered, count, previous, rows, rowStep, rowBytes);
        default:
            return UnfilterRows<8>(routines, filtered, count, previous, rows, rowStep, rowBytes);
    }
}
