#ifndef PNG_UNUSUAL_FILES_H
#define PNG_UNUSUAL_FILES_H

#include <string>
#include <vector>

#include "PngTestFile.h"
#include "XOBPixelImage.h"

// Files that break one rule of the format, or bend one that a decoder may
// ignore, each with the answer a decoder owes it and, when it is accepted,
// its pixels. All of them are 4 x 2 gray images, or claim to be.
namespace png_test {

// A 4 x 2 8-bit gray image: IHDR, `before`, one IDAT holding `stream`,
// `after`, IEND.
inline Bytes GrayFile(const std::vector<Bytes>& before, const Bytes& stream,
                      const std::vector<Bytes>& after = {}) {
    std::vector<Bytes> chunks = {Header(4, 2, 8, 0)};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back(Chunk("IDAT", stream));
    chunks.insert(chunks.end(), after.begin(), after.end());
    chunks.push_back(Chunk("IEND", {}));
    return File(chunks);
}

struct UnusualFile {
    std::string mName;
    Bytes mFile;
    XOBImageLoadError mError;
    Bytes mRgba;  // when accepted
};

inline std::vector<UnusualFile> UnusualFiles() {
    using E = XOBImageLoadError;
    const Bytes rows = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    const Bytes stream = Compress(rows);
    Bytes gray;
    for (unsigned char v : {1, 2, 3, 4, 5, 6, 7, 8}) gray.insert(gray.end(), {v, v, v, 255});

    const Bytes good = GrayFile({}, stream);
    auto flipped = [&good](const std::string& type, std::size_t offsetInChunk) {
        Bytes file = good;
        file[FindChunk(file, type) + offsetInChunk] ^= 0x01;
        return file;
    };
    Bytes badAdler = stream;
    badAdler.back() ^= 0x01;
    Bytes badFilter = rows;
    badFilter[5] = 5;
    Bytes shortRows(rows.begin(), rows.end() - 1);
    Bytes longRows = rows;
    longRows.push_back(9);

    return {
        {"as it should be", good, E::kNone, gray},
        {"bad signature",
         [&] {
             Bytes f = good;
             f[1] = 'Q';
             return f;
         }(),
         E::kCorrupt,
         {}},
        {"IHDR CRC", flipped("IHDR", 8), E::kCorrupt, {}},
        {"IDAT CRC", flipped("IDAT", 8), E::kCorrupt, {}},
        {"ancillary chunk CRC",
         [&] {
             Bytes f = GrayFile({Chunk("tEXt", {'a', 0, 'b'})}, stream);
             f[FindChunk(f, "tEXt") + 8] ^= 0x01;
             return f;
         }(),
         E::kCorrupt,
         {}},
        {"IEND CRC", flipped("IEND", 8), E::kCorrupt, {}},
        {"chunk type not letters", GrayFile({Chunk("a1b2", {})}, stream), E::kCorrupt, {}},
        {"unknown critical chunk", GrayFile({Chunk("QUUX", {})}, stream), E::kCorrupt, {}},
        {"unknown ancillary chunk", GrayFile({Chunk("quUx", {1, 2})}, stream), E::kNone, gray},
        {"IDAT before IHDR",
         File({Chunk("IDAT", stream), Header(4, 2, 8, 0), Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"second IHDR", GrayFile({Header(4, 2, 8, 0)}, stream), E::kCorrupt, {}},
        {"no IDAT", File({Header(4, 2, 8, 0), Chunk("IEND", {})}), E::kCorrupt, {}},
        {"width 0",
         File({Header(0, 2, 8, 0), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"RGB of 4 bits",
         File({Header(4, 2, 4, 2), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"colour type 1",
         File({Header(4, 2, 8, 1), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"palette image without PLTE",
         File({Header(4, 2, 8, 3), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"PLTE not whole entries",
         File({Header(4, 2, 8, 3), Chunk("PLTE", {1, 2, 3, 4}), Chunk("IDAT", stream),
               Chunk("IEND", {})}),
         E::kCorrupt,
         {}},
        {"PLTE in a gray image: ignored", GrayFile({Chunk("PLTE", {1, 2, 3})}, stream), E::kNone,
         gray},
        {"tRNS in a gray-alpha image: ignored",
         File({Header(2, 1, 8, 4), Chunk("tRNS", {0, 1}), Chunk("IDAT", Compress({0, 1, 2, 3, 4})),
               Chunk("IEND", {})}),
         E::kNone,
         {1, 1, 1, 2, 3, 3, 3, 4}},
        {"unknown filter type", GrayFile({}, Compress(badFilter)), E::kCorrupt, {}},
        {"image data one byte short", GrayFile({}, Compress(shortRows)), E::kCorrupt, {}},
        {"image data one byte long", GrayFile({}, Compress(longRows)), E::kCorrupt, {}},
        {"zlib checksum", GrayFile({}, badAdler), E::kCorrupt, {}},
        {"not a zlib stream", GrayFile({}, rows), E::kCorrupt, {}},
        {"bytes after IEND: ignored",
         [&] {
             Bytes f = good;
             f.insert(f.end(), {'j', 'u', 'n', 'k'});
             return f;
         }(),
         E::kNone, gray},
    };
}

}  // namespace png_test

#endif
