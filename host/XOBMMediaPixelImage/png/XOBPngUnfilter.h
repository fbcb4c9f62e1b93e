#ifndef XOB_PNG_UNFILTER_H
#define XOB_PNG_UNFILTER_H

#include <cstddef>
#include <cstdint>

// Undoes the PNG filter of one row. `filtered` holds the row's `rowBytes`
// bytes as stored after its filter-type byte, `previous` the row above it
// already unfiltered (zeros for the first row of an image or Adam7 pass), and
// `stride` is XOBPngHeader::FilterStride(). The result goes to `row`; the three
// buffers must not overlap. False, and `row` unspecified, for a filter type
// other than 0 to 4.
bool XOBUnfilterPngRow(unsigned filterType, const unsigned char* filtered,
                       const unsigned char* previous, unsigned char* row, std::size_t rowBytes,
                       int stride) noexcept;

// The same for two rows in a row, the second below the first: as
// XOBUnfilterPngRow for the first into `row0`, then for the second against
// `row0` into `row1`. None of the five buffers may overlap. Two Paeth rows of
// 3-, 4- or 8-byte pixels are unfiltered together, the second one pixel
// behind the first, so that the two dependency chains run side by side.
bool XOBUnfilterPngRowPair(unsigned filterType0, const unsigned char* filtered0,
                           unsigned filterType1, const unsigned char* filtered1,
                           const unsigned char* previous, unsigned char* row0, unsigned char* row1,
                           std::size_t rowBytes, int stride) noexcept;

// Four rows in a row, each below the one before and each with its own
// filter: row k of `filtered` (its bytes after the filter-type byte, whose
// value is `filterTypes`[k]) is unfiltered into `rows`[k] against
// `rows`[k - 1], row 0 against `previous`. The rows run side by side, each a
// pixel behind the one above, which pays when two or more of them are
// filters that chain along the row. False, touching nothing, for a filter
// type beyond Paeth or where the path in use has no such routine for
// `stride` (the SIMD paths have one for 3- and 4-byte pixels); the rows are
// then for XOBUnfilterPngRowPair. No two buffers may overlap.
bool XOBUnfilterPngRowQuad(const unsigned filterTypes[4], const unsigned char* const filtered[4],
                           const unsigned char* previous, unsigned char* const rows[4],
                           std::size_t rowBytes, int stride) noexcept;

// Many short rows in one call: the `count` filtered rows at `filtered`, each
// its filter-type byte and `rowBytes` bytes, are unfiltered into `rows`, row k
// at `rows` + k * `rowStep` (at least `rowBytes`), the first against
// `previous` and each other against the one before. Gives the rows
// unfiltered: `count`, or the index of the first row whose filter type is
// unknown, which is left unspecified. The filtered rows must not overlap
// `previous` or the rows written.
std::uint32_t XOBUnfilterPngRows(const unsigned char* filtered, std::uint32_t count,
                                 const unsigned char* previous, unsigned char* rows,
                                 std::size_t rowStep, std::size_t rowBytes, int stride) noexcept;

// The instruction sets the filters can run on. The best one the processor
// runs is used unless a test asks for another.
enum class XOBPngUnfilterPath { kPortable, kSse2, kAvx2 };
XOBPngUnfilterPath XOBBestPngUnfilterPath() noexcept;
// For tests: makes every later unfilter use `path`; false, changing nothing,
// when this build or processor cannot run it. Not safe while another thread
// decodes.
bool XOBUsePngUnfilterPath(XOBPngUnfilterPath path) noexcept;

#endif
