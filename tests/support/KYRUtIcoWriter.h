#ifndef KYRUT_ICO_WRITER_H
#define KYRUT_ICO_WRITER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KYRUtBmpWriter.h"
#include "XOBIcoFormat.h"

// The one icon and cursor writer of the tests and the fuzz seeds. Every field
// is written as given, so a test can also build files that break the format
// on purpose.
namespace kyrut_test {

// One directory entry and the image it points at.
struct IcoEntry {
    std::vector<unsigned char> image;  // a PNG file, or a bitmap without its file header
    std::uint32_t width = 0;           // the directory's bytes, 0 meaning 256
    std::uint32_t height = 0;
    std::uint32_t colourCount = 0;
    std::uint32_t reserved = 0;
    std::uint32_t planes = 1;    // a cursor's hot spot, x
    std::uint32_t bitCount = 0;  // a cursor's hot spot, y
    std::int64_t offset = -1;    // -1: where the writer puts the image, after the last one
    std::int64_t bytes = -1;     // -1: the image's size
};

struct IcoFile {
    std::uint32_t type = kXOBIcoTypeIcon;
    std::vector<IcoEntry> entries;
    std::int64_t count = -1;  // -1: the number of entries
};

// The header, the directory, then every image in turn, whatever offsets the
// entries give.
inline std::vector<unsigned char> WriteIco(const IcoFile& file) {
    std::vector<unsigned char> out;
    Put(out, 0, 2);
    Put(out, file.type, 2);
    Put(out, static_cast<std::uint32_t>(file.count >= 0 ? file.count : file.entries.size()), 2);
    std::size_t next = kXOBIcoHeaderSize + kXOBIcoEntrySize * file.entries.size();
    for (const IcoEntry& entry : file.entries) {
        Put(out, entry.width, 1);
        Put(out, entry.height, 1);
        Put(out, entry.colourCount, 1);
        Put(out, entry.reserved, 1);
        Put(out, entry.planes, 2);
        Put(out, entry.bitCount, 2);
        Put(out, static_cast<std::uint32_t>(entry.bytes >= 0 ? entry.bytes : entry.image.size()),
            4);
        Put(out, static_cast<std::uint32_t>(entry.offset >= 0 ? entry.offset : next), 4);
        next += entry.image.size();
    }
    for (const IcoEntry& entry : file.entries) {
        out.insert(out.end(), entry.image.begin(), entry.image.end());
    }
    return out;
}

// An icon's bitmap: `file` without its 14-byte file header. Its height counts
// the colour rows and the mask rows that its pixels hold, one after the other.
inline std::vector<unsigned char> IconBitmap(const BmpFile& file) {
    const std::vector<unsigned char> bmp = WriteBmp(file);
    return {bmp.begin() + kXOBBmpFileHeaderSize, bmp.end()};
}

}  // namespace kyrut_test

#endif
