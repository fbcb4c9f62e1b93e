#ifndef XOB_ICO_FORMAT_H
#define XOB_ICO_FORMAT_H

#include <cstddef>
#include <cstdint>

// The fixed facts of the icon (ICO) and cursor (CUR) file formats that the
// decoder and its tests share. A file is a 6-byte header (reserved 0, the
// type, the number of entries), a directory of 16 bytes an entry, and each
// entry's image where its directory entry says: a whole PNG file, or a
// bitmap without its file header (XOBBmpDib.h) whose height counts two sets
// of rows, the colours and then a 1-bit mask, bottom-up, each row padded to
// 4 bytes, a mask bit of 1 marking a transparent pixel. Every number is stored
// least significant byte first.

inline constexpr std::size_t kXOBIcoHeaderSize = 6;
inline constexpr std::size_t kXOBIcoEntrySize = 16;

// Where each field lies, in bytes from the start of the file or of its entry.
namespace XOBIcoField {
// The header.
inline constexpr std::size_t kType = 2;
inline constexpr std::size_t kCount = 4;
// A directory entry. Width and height are one byte each, 0 meaning 256; an
// icon then gives its colour planes and bit count, a cursor its hot spot.
inline constexpr std::size_t kWidth = 0;
inline constexpr std::size_t kHeight = 1;
inline constexpr std::size_t kColourCount = 2;
inline constexpr std::size_t kReserved = 3;  // 0
inline constexpr std::size_t kPlanes = 4;    // a cursor's hot spot, x
inline constexpr std::size_t kBitCount = 6;  // a cursor's hot spot, y
inline constexpr std::size_t kBytes = 8;
inline constexpr std::size_t kOffset = 12;
}  // namespace XOBIcoField

// The header's type field.
inline constexpr std::uint16_t kXOBIcoTypeIcon = 1;
inline constexpr std::uint16_t kXOBIcoTypeCursor = 2;

// An icon's bitmap header counts the mask's rows with the colour rows.
inline constexpr int kXOBIcoBitmapHeightDivisor = 2;

#endif
