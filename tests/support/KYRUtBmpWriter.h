#ifndef KYRUT_BMP_WRITER_H
#define KYRUT_BMP_WRITER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "XOBBmpFormat.h"

// The one BMP writer of the tests, the fuzz seeds and the benchmarks. Every
// field is written as given, so a test can also build files that break the
// format on purpose.
namespace kyrut_test {

struct BmpFile {
    std::uint32_t headerSize = 40;  // 12: the OS/2 1.x layout, else the Windows one
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t planes = 1;
    std::uint32_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::int32_t pixelsPerMetreX = 0;
    std::int32_t pixelsPerMetreY = 0;
    std::vector<std::uint32_t> headerMasks;    // from byte 40 of a header of 52 bytes or more
    std::uint32_t colourSpace = 0;             // at byte 56 of a header of 108 bytes or more
    std::vector<std::uint32_t> trailingMasks;  // right after the header
    std::vector<std::uint32_t> palette;        // 0xRRGGBB, 3 bytes each after a 12-byte header
    std::uint32_t gap = 0;                     // filler bytes between palette and pixel data
    std::vector<unsigned char> pixels;         // the pixel data as stored
    std::int64_t pixelOffset = -1;             // -1: right after the gap
    std::size_t keepBytes = 0;                 // cut the file to this length; 0 keeps it all
};

// Appends `value`'s low `bytes` bytes, least significant first.
inline void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline std::vector<unsigned char> WriteBmp(const BmpFile& file) {
    const bool os2 = file.headerSize == kXOBBmpOs2v1HeaderSize;
    std::vector<unsigned char> header;
    Put(header, file.headerSize, 4);
    if (os2) {
        Put(header, static_cast<std::uint32_t>(file.width), 2);
        Put(header, static_cast<std::uint32_t>(file.height), 2);
        Put(header, file.planes, 2);
        Put(header, file.bitCount, 2);
    } else {
        Put(header, static_cast<std::uint32_t>(file.width), 4);
        Put(header, static_cast<std::uint32_t>(file.height), 4);
        Put(header, file.planes, 2);
        Put(header, file.bitCount, 2);
        Put(header, file.compression, 4);
        Put(header, static_cast<std::uint32_t>(file.pixels.size()), 4);
        Put(header, static_cast<std::uint32_t>(file.pixelsPerMetreX), 4);
        Put(header, static_cast<std::uint32_t>(file.pixelsPerMetreY), 4);
        Put(header, file.coloursUsed, 4);
        Put(header, 0, 4);  // important colours
        for (std::uint32_t mask : file.headerMasks) Put(header, mask, 4);
        if (file.headerSize >= kXOBBmpV4HeaderSize) {
            header.resize(XOBBmpField::kColourSpace, 0);
            Put(header, file.colourSpace, 4);
        }
        header.resize(file.headerSize, 0);
    }

    std::vector<unsigned char> body;
    for (std::uint32_t mask : file.trailingMasks) Put(body, mask, 4);
    for (std::uint32_t colour : file.palette) Put(body, colour, os2 ? 3 : 4);
    body.insert(body.end(), file.gap, 0xee);

    const std::size_t dataStart = kXOBBmpFileHeaderSize + header.size() + body.size();
    const std::uint32_t offset = file.pixelOffset >= 0
                                     ? static_cast<std::uint32_t>(file.pixelOffset)
                                     : static_cast<std::uint32_t>(dataStart);
    std::vector<unsigned char> out = {'B', 'M'};
    Put(out, static_cast<std::uint32_t>(dataStart + file.pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), file.pixels.begin(), file.pixels.end());
    if (file.keepBytes > 0 && file.keepBytes < out.size()) out.resize(file.keepBytes);
    return out;
}

}  // namespace kyrut_test

#endif
