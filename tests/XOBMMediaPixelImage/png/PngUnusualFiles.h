/*
 * Builds a table of small PNG byte strings, each paired with the error, pixels or refusal text
 * that loading it should give. Most cases start from the same ten filtered bytes, which are
 * compressed, wrapped in chunks and joined into a file. Where the damage is done decides what is
 * tested: bytes changed before a chunk is built get a matching CRC, so the fault lies in the
 * content, while bytes changed in the finished file leave a stale CRC. UnusualFiles builds the
 * whole table anew on each call, and its entries own their bytes.
 */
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
    // These chunks land between IHDR and IDAT, so a problem in one of them is met before any image
    // data. They must be complete chunks, with length, type and CRC, because File only joins them.
    chunks.insert(chunks.end(), before.begin(), before.end());
    // An empty `stream` still gives an IDAT, of length 0, which is how the "empty image data" case
    // differs from "no IDAT".
    chunks.push_back(Chunk("IDAT", stream));
    chunks.insert(chunks.end(), after.begin(), after.end());
    chunks.push_back(Chunk("IEND", {}));
    return File(chunks);
}

// One case of the table. Accepted cases carry kNone, the RGBA bytes and an empty mDetail; refused
// ones carry kCorrupt, no pixels and the text. The entries are brace-initialized by position, so
// reordering the fields means reordering every entry.
struct UnusualFile {
    std::string mName;
    Bytes mFile;
    XOBImageLoadError mError;
    Bytes mRgba;          // when accepted
    std::string mDetail;  // when refused: the check that failed, in the load's detail
};

// A zlib stream of `rows` with the preset-dictionary flag set (and the header
// check kept): FLG 0xbb makes 0x78bb a multiple of 31.
inline Bytes WithPresetDictionary(Bytes stream) {
    // The stream must have at least two bytes and start with 0x78. 0x78bb is 30907 = 31 * 997, so
    // the header check passes, and bit 0x20 of 0xbb is the dictionary flag; a value that failed
    // the check would test the wrong refusal.
    stream[1] = 0xbb;
    return stream;
}

// Returns the cases by value. The lambdas capture locals by reference but are called only while
// the table is being built, so nothing in the result refers back to them. A new case should break
// one thing and leave the rest valid, or another check may answer first.
inline std::vector<UnusualFile> UnusualFiles() {
    using E = XOBImageLoadError;
    // Two rows of a filter byte 0 and four gray samples, 2 * (1 + 4) = 10 bytes. The text expected
    // for overlong data quotes this 10.
    const Bytes rows = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    const Bytes stream = ZlibCompress(rows);
    Bytes gray;
    // Gray expands to equal R, G and B with opaque alpha: sample 5 becomes 5, 5, 5, 255, and the
    // eight samples give 32 bytes.
    for (unsigned char v : {1, 2, 3, 4, 5, 6, 7, 8}) gray.insert(gray.end(), {v, v, v, 255});

    const Bytes good = GrayFile({}, stream);
    // Flips one bit in a copy of the finished file and leaves the CRC as it was. Offsets count
    // from the chunk's length field, so 8 is the first data byte, or the first CRC byte in the
    // empty IEND. The type must be present: FindChunk gives 0 otherwise, and the flip would hit
    // the signature or what follows it.
    auto flipped = [&good](const std::string& type, std::size_t offsetInChunk) {
        Bytes file = good;
        file[FindChunk(file, type) + offsetInChunk] ^= 0x01;
        return file;
    };
    // Keeps the first `size` bytes, which must not exceed the length of `good`.
    auto cut = [&good](std::size_t size) {
        return Bytes(good.begin(), good.begin() + static_cast<long>(size));
    };
    // A header whose field at `offset` is `value`, with a correct CRC.
    auto withHeaderByte = [&stream](std::size_t offset, unsigned char value) {
        // The byte changes before Chunk computes the CRC, so only the field's value is at fault.
        // Offsets 0 to 3 are the width, high byte first: 0x80 at offset 0 turns 4 into 0x80000004,
        // the 2147483652 of the expected text.
        Bytes header = PngHeaderData(4, 2, 8, 0);
        header[offset] = value;
        return File({Chunk("IHDR", header), Chunk("IDAT", stream), Chunk("IEND", {})});
    };
    // Colour type 3 at 8 bits also takes one byte per pixel, so the gray stream has the right
    // length and only the PLTE chunks in `before` decide the result.
    auto palette = [&stream](const std::vector<Bytes>& before) {
        std::vector<Bytes> chunks = {Header(4, 2, 8, 3)};
        chunks.insert(chunks.end(), before.begin(), before.end());
        chunks.push_back(Chunk("IDAT", stream));
        chunks.push_back(Chunk("IEND", {}));
        return File(chunks);
    };
    Bytes badAdler = stream;
    // The checksum is the last four bytes of the stream, so the deflate data before it stays
    // intact.
    badAdler.back() ^= 0x01;
    Bytes badHeaderCheck = stream;
    // Changes the two-byte header by one, so it is no longer a multiple of 31.
    badHeaderCheck[1] ^= 0x01;
    Bytes badFilter = rows;
    // Index 5 is the filter byte of row 1, after the 1 + 4 bytes of row 0.
    badFilter[5] = 5;
    // This and the longer variant are compressed after the change, so their streams are complete
    // with matching checksums and only the amount of data is wrong.
    Bytes shortRows(rows.begin(), rows.end() - 1);
    Bytes longRows = rows;
    longRows.push_back(9);
    // Drops two of the four checksum bytes and keeps all the deflate data.
    const Bytes noChecksum(stream.begin(), stream.end() - 2);
    // The two header bytes and three bytes of deflate data, so the stream stops before its final
    // block ends.
    const Bytes halfStream(stream.begin(), stream.begin() + 5);
    // The stream in two IDAT chunks, the second of them 5 bytes from its end.
    const Bytes split = [&] {
        // The second IDAT gets the last deflate byte and the four checksum bytes, and takes 8 + 5
        // + 4 = 17 bytes in the file. The first one alone is therefore an unfinished deflate
        // stream.
        const Bytes cutAt(stream.begin(), stream.end() - 5);
        return File({Header(4, 2, 8, 0), Chunk("IDAT", cutAt),
                     Chunk("IDAT", Bytes(stream.end() - 5, stream.end())), Chunk("IEND", {})});
    }();
    // 4 x 2 interlaced: pass 6 holds the pixels at x = 1 and 3 of row 0.
    const Bytes passes = {0, 1, 0, 3, 7, 2, 4, 0, 5, 6, 7, 8};
    // Only a length and a type, with no data or CRC: the length field alone has to settle the
    // case.
    Bytes lengthOverLimit;
    PutUint32(lengthOverLimit, 0x80000000u);
    lengthOverLimit.insert(lengthOverLimit.end(), {'t', 'E', 'X', 't'});
    const std::size_t end = FindChunk(good, "IEND");
    // The chunk's 8 bytes of length and type, then the rest of the file.
    auto withHugeChunk = [&](std::size_t at) {
        Bytes file(good.begin(), good.begin() + static_cast<long>(at));
        file.insert(file.end(), lengthOverLimit.begin(), lengthOverLimit.end());
        file.insert(file.end(), good.begin() + static_cast<long>(at), good.end());
        return file;
    };

    // Cuts in `split` count back from IEND: 5 bytes remove the second IDAT's CRC and last data
    // byte, 17 remove that whole chunk. The cut at IDAT + 14 in `good` keeps the chunk's length
    // and type and six data bytes.
    return {
        {"as it should be", good, E::kNone, gray, ""},
        {"bad signature",
         [&] {
             Bytes f = good;
             f[1] = 'Q';
             return f;
         }(),
         E::kCorrupt,
         {},
         "no PNG signature"},
        {"IHDR CRC", flipped("IHDR", 8), E::kCorrupt, {}, "CRC mismatch in IHDR"},
        {"IDAT CRC", flipped("IDAT", 8), E::kCorrupt, {}, "CRC mismatch in IDAT"},
        {"ancillary chunk CRC: skipped",
         [&] {
             Bytes f = GrayFile({Chunk("tEXt", {'a', 0, 'b'})}, stream);
             // Damages the text, not the stored CRC; the chunk's contents do not matter to the
             // pixels, so the image is still expected in full.
             f[FindChunk(f, "tEXt") + 8] ^= 0x01;
             return f;
         }(),
         E::kNone, gray, ""},
        {"IEND CRC: after the image data, ignored", flipped("IEND", 8), E::kNone, gray, ""},
        {"chunk type not letters",
         GrayFile({Chunk("a1b2", {})}, stream),
         E::kCorrupt,
         {},
         "chunk type 61 31 62 32 is not four letters"},
        {"chunk length over 2^31 - 1",
         withHugeChunk(FindChunk(good, "IDAT")),
         E::kCorrupt,
         {},
         "tEXt length 2147483648 is over 2^31 - 1"},
        {"chunk length over 2^31 - 1 after the image data: ignored", withHugeChunk(end), E::kNone,
         gray, ""},
        {"ends inside IDAT",
         cut(FindChunk(good, "IDAT") + 14),
         E::kCorrupt,
         {},
         "the file ends inside IDAT"},
        {"ends before IEND: after the image data, ignored", cut(end), E::kNone, gray, ""},
        {"ends inside the second IDAT",
         Bytes(split.begin(), split.begin() + static_cast<long>(FindChunk(split, "IEND") - 5)),
         E::kCorrupt,
         {},
         "the file ends inside IDAT"},
        {"second IDAT CRC",
         [&] {
             Bytes f = split;
             // The byte just before IEND is the last CRC byte of the second IDAT, so the image
             // data itself is whole.
             f[FindChunk(f, "IEND") - 1] ^= 0x01;
             return f;
         }(),
         E::kCorrupt,
         {},
         "CRC mismatch in IDAT"},
        {"ends between the IDAT chunks",
         Bytes(split.begin(), split.begin() + static_cast<long>(FindChunk(split, "IEND") - 17)),
         E::kCorrupt,
         {},
         "damaged or truncated deflate data in the image data"},
        {"IEND CRC, the image data cut short",
         [&] {
             Bytes f = GrayFile({}, halfStream);
             // The file's last byte belongs to the IEND CRC. With two faults present, the
             // unfinished image data is the one to be reported.
             f.back() ^= 0x01;
             return f;
         }(),
         E::kCorrupt,
         {},
         "damaged or truncated deflate data in the image data"},
        {"unknown critical chunk",
         GrayFile({Chunk("QUUX", {})}, stream),
         E::kCorrupt,
         {},
         "unknown critical chunk QUUX"},
        {"unknown ancillary chunk", GrayFile({Chunk("quUx", {1, 2})}, stream), E::kNone, gray, ""},
        {"IDAT before IHDR",
         File({Chunk("IDAT", stream), Header(4, 2, 8, 0), Chunk("IEND", {})}),
         E::kCorrupt,
         {},
         "the first chunk is IDAT, not IHDR"},
        {"second IHDR", GrayFile({Header(4, 2, 8, 0)}, stream), E::kCorrupt, {}, "a second IHDR"},
        {"no IDAT",
         File({Header(4, 2, 8, 0), Chunk("IEND", {})}),
         E::kCorrupt,
         {},
         "no IDAT before IEND"},
        {"IHDR of 12 bytes",
         File({Chunk("IHDR", Bytes(12, 1)), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {},
         "IHDR length is 12, not 13"},
        {"width 0", withHeaderByte(3, 0), E::kCorrupt, {}, "IHDR width is 0"},
        {"height 0", withHeaderByte(7, 0), E::kCorrupt, {}, "IHDR height is 0"},
        {"width 2^31",
         withHeaderByte(0, 0x80),
         E::kCorrupt,
         {},
         "IHDR size 2147483652 x 2 is over 2^31 - 1 a side"},
        {"RGB of 4 bits",
         File({Header(4, 2, 4, 2), Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kCorrupt,
         {},
         "IHDR bit depth 4 is not allowed for colour type 2"},
        {"colour type 1",
         withHeaderByte(9, 1),
         E::kCorrupt,
         {},
         "IHDR colour type 1 is not defined"},
        {"compression method 1",
         withHeaderByte(10, 1),
         E::kCorrupt,
         {},
         "IHDR compression method 1 is unknown"},
        {"filter method 1",
         withHeaderByte(11, 1),
         E::kCorrupt,
         {},
         "IHDR filter method 1 is unknown"},
        {"interlace method 2",
         withHeaderByte(12, 2),
         E::kCorrupt,
         {},
         "IHDR interlace method 2 is unknown"},
        {"palette image without PLTE",
         palette({}),
         E::kCorrupt,
         {},
         "no PLTE before the image data"},
        {"PLTE not whole entries",
         palette({Chunk("PLTE", {1, 2, 3, 4})}),
         E::kCorrupt,
         {},
         "PLTE length 4 is not 1 to 256 entries of 3 bytes"},
        {"PLTE empty", palette({Chunk("PLTE", {})}), E::kCorrupt, {}, "PLTE is empty"},
        {"second PLTE",
         palette({Chunk("PLTE", {1, 2, 3}), Chunk("PLTE", {1, 2, 3})}),
         E::kCorrupt,
         {},
         "a second PLTE"},
        {"PLTE in a gray image: ignored", GrayFile({Chunk("PLTE", {1, 2, 3})}, stream), E::kNone,
         gray, ""},
        {"tRNS in a gray-alpha image: ignored",
         File({Header(2, 1, 8, 4), Chunk("tRNS", {0, 1}),
               Chunk("IDAT", ZlibCompress({0, 1, 2, 3, 4})), Chunk("IEND", {})}),
         E::kNone,
         {1, 1, 1, 2, 3, 3, 3, 4},
         ""},
        {"unknown filter type",
         GrayFile({}, ZlibCompress(badFilter)),
         E::kCorrupt,
         {},
         "unknown filter type 5 in row 1"},
        {"unknown filter type, interlaced",
         File({Header(4, 2, 8, 0, 1), Chunk("IDAT", ZlibCompress(passes)), Chunk("IEND", {})}),
         E::kCorrupt,
         {},
         "unknown filter type 7 in row 0 of interlace pass 6"},
        {"image data one byte short",
         GrayFile({}, ZlibCompress(shortRows)),
         E::kCorrupt,
         {},
         "image data ends before the last row"},
        {"image data one byte long",
         GrayFile({}, ZlibCompress(longRows)),
         E::kCorrupt,
         {},
         "image data holds more than the 10 filtered bytes"},
        {"bytes after the zlib stream, in its IDAT: ignored",
         GrayFile({},
                  [&] {
                      Bytes padded = stream;
                      padded.insert(padded.end(), 40, 0);
                      return padded;
                  }()),
         E::kNone, gray, ""},
        {"bytes after the zlib stream, in another IDAT: ignored",
         GrayFile({}, stream, {Chunk("IDAT", Bytes(40, 0))}), E::kNone, gray, ""},
        {"empty image data", GrayFile({}, {}), E::kCorrupt, {}, "image data has no zlib header"},
        {"zlib checksum",
         GrayFile({}, badAdler),
         E::kCorrupt,
         {},
         "Adler-32 mismatch in the image data"},
        {"zlib checksum cut off",
         GrayFile({}, noChecksum),
         E::kCorrupt,
         {},
         "image data ends before its Adler-32 checksum"},
        {"deflate data cut off",
         GrayFile({}, halfStream),
         E::kCorrupt,
         {},
         "damaged or truncated deflate data in the image data"},
        {"zlib header check",
         GrayFile({}, badHeaderCheck),
         E::kCorrupt,
         {},
         "zlib header check of the image data fails"},
        {"zlib preset dictionary",
         GrayFile({}, WithPresetDictionary(stream)),
         E::kCorrupt,
         {},
         "image data asks for a preset dictionary"},
        {"not a zlib stream",
         GrayFile({}, rows),
         E::kCorrupt,
         {},
         "image data is not a zlib stream (header 00 01)"},
        {"bytes after IEND: ignored",
         [&] {
             Bytes f = good;
             f.insert(f.end(), {'j', 'u', 'n', 'k'});
             return f;
         }(),
         E::kNone, gray, ""},
    };
}

}  // namespace png_test

#endif
