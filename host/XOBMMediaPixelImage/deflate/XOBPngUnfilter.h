#ifndef XOB_PNG_UNFILTER_H
#define XOB_PNG_UNFILTER_H

#include <cstddef>

// Undoes the PNG filter of one row. `filtered` holds the row's `rowBytes`
// bytes as stored after its filter-type byte, `previous` the row above it
// already unfiltered (zeros for the first row of an image or Adam7 pass), and
// `stride` is XOBPngHeader::FilterStride(). The result goes to `row`; the three
// buffers must not overlap. False, and `row` unspecified, for a filter type
// other than 0 to 4.
bool XOBUnfilterPngRow(unsigned filterType, const unsigned char* filtered,
                       const unsigned char* previous, unsigned char* row, std::size_t rowBytes,
                       int stride) noexcept;

#endif
