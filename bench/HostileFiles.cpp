#include "HostileFiles.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "BmpTestFiles.h"
#include "KYRUtBmpWriter.h"
#include "KYRUtPngWriter.h"
#include "XOBBmpHuffmanCodes.h"
#include "XOBPngAdam7.h"

namespace kyrut_bench {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kMiB = std::size_t(1) << 20;
// Past the row's end of an 8 x 1 image: what a bomb fills the file with.
constexpr std::size_t kFillBytes = 250 * kMiB;

// A zlib stream written a piece at a time, so that a filtered image of
// hundreds of MiB never has to be held whole.
class Deflater {
public:
    explicit Deflater(int level) {
        if (deflateInit(&mStream, level) != Z_OK) throw std::runtime_error("deflateInit failed");
    }
    ~Deflater() { deflateEnd(&mStream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Add(const Bytes& data) { Run(data.data(), data.size(), Z_NO_FLUSH); }
    Bytes Finish() {
        Run(nullptr, 0, Z_FINISH);
        return std::move(mOut);
    }

private:
    void Run(const unsigned char* data, std::size_t size, int flush) {
        mStream.next_in = const_cast<unsigned char*>(data);
        mStream.avail_in = static_cast<uInt>(size);
        int result = Z_OK;
        do {
            unsigned char buffer[1 << 16];
            mStream.next_out = buffer;
            mStream.avail_out = sizeof buffer;
            result = deflate(&mStream, flush);
            mOut.insert(mOut.end(), buffer, buffer + (sizeof buffer - mStream.avail_out));
        } while (mStream.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }

    z_stream mStream{};
    Bytes mOut;
};

struct PngShape {
    std::uint32_t width;
    std::uint32_t height;
    int bitDepth;
    int colourType;  // 6 RGBA (4 channels) or 0 gray (1 channel)
    bool interlaced;
    // Each row's filter type drawn at random (a fixed sequence) rather than Paeth.
    bool mixedFilters = false;

    std::size_t PixelBytes() const { return (colourType == 6 ? 4u : 1u) * bitDepth / 8; }
    // Each pass as {width, height}; the plain image as its one pass.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Passes() const {
        if (!interlaced) return {{width, height}};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> passes;
        for (const XOBPngAdam7Pass& pass : kXOBPngAdam7Passes) {
            if (pass.Width(width) > 0 && pass.Height(height) > 0) {
                passes.emplace_back(pass.Width(width), pass.Height(height));
            }
        }
        return passes;
    }
    std::size_t FilteredBytes() const {
        std::size_t bytes = 0;
        for (const auto& [w, h] : Passes()) bytes += (w * PixelBytes() + 1) * h;
        return bytes;
    }
};

// `raw` as a zlib stream of stored blocks of 65535 bytes, the longest stream
// an encoder writes.
Bytes StoredZlib(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out.insert(out.end(), {static_cast<unsigned char>(last), static_cast<unsigned char>(n),
                               static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n),
                               static_cast<unsigned char>(~n >> 8)});
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    }
    kyrut_test::PutBigEndian32(
        out, static_cast<std::uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size()))));
    return out;
}

// A PNG of `shape` whose every row is Paeth filtered, the dearest filter to
// undo (or, for mixedFilters, filtered as drawn), over zeros but for the
// first pixel of each pass: one colour, which compresses as far as deflate
// goes (level 0: stored blocks). The stream goes in IDAT chunks of `piece`
// bytes.
Bytes PaethPng(const PngShape& shape, int level, std::size_t piece) {
    Deflater deflater(level);
    Bytes raw;  // for stored blocks
    std::minstd_rand draw(1);
    for (const auto& [w, h] : shape.Passes()) {
        Bytes row(w * shape.PixelBytes() + 1, 0);
        for (std::size_t i = 1; i <= shape.PixelBytes(); ++i) row[i] = 0x40 + 0x11 * i;
        for (std::uint32_t y = 0; y < h; ++y) {
            row[0] = static_cast<unsigned char>(shape.mixedFilters ? draw() % 5 : 4);
            if (level == 0) raw.insert(raw.end(), row.begin(), row.end());
            if (level != 0) deflater.Add(row);
            std::memset(row.data() + 1, 0, shape.PixelBytes());
        }
    }
    const Bytes stream = level == 0 ? StoredZlib(raw) : deflater.Finish();
    Bytes file;
    kyrut_test::PutPngSignature(file);
    kyrut_test::PutPngChunk(file, "IHDR",
                            kyrut_test::PngHeaderData(shape.width, shape.height, shape.bitDepth,
                                                      shape.colourType, shape.interlaced));
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t end = std::min(stream.size(), at + piece);
        kyrut_test::PutPngChunk(file, "IDAT",
                                Bytes(stream.begin() + long(at), stream.begin() + long(end)));
    }
    kyrut_test::PutPngChunk(file, "IEND", {});
    return file;
}

HostileFile PngOf(const PngShape& shape, int level, std::size_t piece) {
    HostileFile file;
    file.bytes = PaethPng(shape, level, piece);
    file.storedBytes = shape.FilteredBytes();
    file.width = static_cast<int>(shape.width);
    file.height = static_cast<int>(shape.height);
    file.outputBytes = std::size_t(shape.width) * shape.height * 4;
    return file;
}

HostileFile Png16(bool interlaced) {
    return PngOf({8192, 8192, 16, 6, interlaced}, Z_BEST_COMPRESSION, kMiB);
}
HostileFile Png16Plain() { return Png16(false); }
HostileFile Png16Interlaced() { return Png16(true); }

// Long runs of zeros in the deflate data: 256 MiB of pixels from 256 KiB.
HostileFile PngZeroRuns() { return PngOf({8192, 8192, 8, 6, false}, Z_BEST_COMPRESSION, kMiB); }

// The most rows for the fewest pixels: 1 x 1,000,000 gray, every row's
// unfiltering and expansion a step of its own.
HostileFile PngTallNarrow() { return PngOf({1, 1000000, 8, 0, false}, Z_BEST_COMPRESSION, kMiB); }
// The same with every filter type, in an order no branch predictor follows.
HostileFile PngTallNarrowMixedFilters() {
    return PngOf({1, 1000000, 8, 0, false, true}, Z_BEST_COMPRESSION, kMiB);
}

// Stored deflate blocks, one byte of the stream an IDAT chunk: the most
// chunks the image data can come in.
HostileFile PngOneByteIdats() { return PngOf({1024, 1024, 8, 6, false}, 0, 1); }
// The same for an image inflated a piece at a time.
HostileFile Png16OneByteIdats() { return PngOf({512, 512, 16, 6, false}, 0, 1); }

// Two million empty ancillary chunks before the image data of 1 x 1.
HostileFile PngManyChunks() {
    const HostileFile pixel = PngOf({1, 1, 8, 6, false}, 9, kMiB);
    const std::size_t afterHeader = 8 + 25;
    Bytes chunk;
    kyrut_test::PutPngChunk(chunk, "zzZz", {});
    HostileFile file = pixel;
    file.bytes.assign(pixel.bytes.begin(), pixel.bytes.begin() + afterHeader);
    for (int i = 0; i < 2000000; ++i)
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.end());
    file.bytes.insert(file.bytes.end(), pixel.bytes.begin() + afterHeader, pixel.bytes.end());
    return file;
}

// A header of 1,000,000 pixels a side, then 16 MiB of image data never read.
HostileFile PngHugeClaim() {
    HostileFile file;
    kyrut_test::PutPngSignature(file.bytes);
    kyrut_test::PutPngChunk(file.bytes, "IHDR", kyrut_test::PngHeaderData(1000000, 1000000));
    kyrut_test::PutPngChunk(file.bytes, "IDAT", Bytes(16 * kMiB, 0x5a));
    kyrut_test::PutPngChunk(file.bytes, "IEND", {});
    file.refused = true;
    return file;
}

std::size_t BmpStride(std::int64_t width, unsigned bitCount) {
    return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

HostileFile BmpOf(const kyrut_test::BmpFile& bmp, bool decodes) {
    HostileFile file;
    file.bytes = kyrut_test::WriteBmp(bmp);
    if (decodes) {
        const std::int64_t height = bmp.height < 0 ? -std::int64_t(bmp.height) : bmp.height;
        file.storedBytes = BmpStride(bmp.width, bmp.bitCount) * std::size_t(height);
        file.width = bmp.width;
        file.height = static_cast<int>(height);
        file.outputBytes = std::size_t(file.width) * std::size_t(file.height) * 4;
    }
    return file;
}

HostileFile Refused(HostileFile file) {
    file.refused = true;
    return file;
}

// Bits appended high bit first, as the Huffman coding reads them.
class BitWriter {
public:
    void Put(const char* bits) {
        for (; *bits; ++bits, ++mBits) {
            if (mBits % 8 == 0) mBytes.push_back(0);
            if (*bits == '1') mBytes.back() |= static_cast<unsigned char>(0x80 >> (mBits % 8));
        }
    }
    Bytes Take() { return std::move(mBytes); }

private:
    Bytes mBytes;
    std::size_t mBits = 0;
};

// OS/2 Huffman 1D, 8 x 1 white pixels: a make-up code of 64, then 250 MiB of
// make-up codes of 64 that paint nothing past the row's end, then a
// terminating code of 0 that ends the row.
HostileFile HuffmanMakeUpBomb() {
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpOs2v2HeaderSize, 8, 1, 1, 3);
    bmp.palette = {0xffffff, 0x000000};
    BitWriter pattern;  // eight 5-bit codes: 5 whole bytes
    for (int i = 0; i < 8; ++i) pattern.Put(bmp_test::HuffmanCode(true, 64));
    const Bytes unit = pattern.Take();
    bmp.pixels.resize(kFillBytes);
    for (std::size_t at = 0; at < kFillBytes; at += unit.size()) {
        std::memcpy(&bmp.pixels[at], unit.data(), unit.size());
    }
    BitWriter end;
    end.Put(bmp_test::HuffmanCode(true, 0));
    const Bytes endBytes = end.Take();
    bmp.pixels.insert(bmp.pixels.end(), endBytes.begin(), endBytes.end());
    return Refused(BmpOf(bmp, true));
}

// The most codes a valid Huffman image holds: runs of one pixel, white and
// black by turns, 4096 x 4096.
HostileFile HuffmanOnePixelRuns() {
    constexpr int kSide = 4096;
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpOs2v2HeaderSize, kSide, kSide, 1, 3);
    bmp.palette = {0xffffff, 0x000000};
    BitWriter bits;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; x += 2) {
            bits.Put(bmp_test::HuffmanCode(true, 1));
            bits.Put(bmp_test::HuffmanCode(false, 1));
        }
    }
    bmp.pixels = bits.Take();
    return BmpOf(bmp, true);
}

// The most rows for the fewest codes: 1 x 1,000,000, each row a run of one
// pixel and, with `endOfLines`, an end of line; without, each row's code
// follows the last row's.
HostileFile HuffmanTallNarrowRows(bool endOfLines) {
    constexpr int kHeight = 1000000;
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpOs2v2HeaderSize, 1, kHeight, 1, 3);
    bmp.palette = {0xffffff, 0x000000};
    BitWriter bits;
    for (int y = 0; y < kHeight; ++y) {
        bits.Put(bmp_test::HuffmanCode(true, 1));
        if (endOfLines) bits.Put(kXOBBmpHuffmanEndOfLine);
    }
    bmp.pixels = bits.Take();
    return BmpOf(bmp, true);
}
HostileFile HuffmanTallNarrow() { return HuffmanTallNarrowRows(true); }
HostileFile HuffmanTallNarrowUnbroken() { return HuffmanTallNarrowRows(false); }

// The same for rows stored as they are: 1 x 1,000,000 at 24 bits.
HostileFile BmpTallNarrow() {
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpInfoHeaderSize, 1, 1000000, 24, 0);
    bmp.pixels.assign(BmpStride(1, 24) * 1000000, 0x5a);
    return BmpOf(bmp, true);
}

kyrut_test::BmpFile Rle8(std::int32_t width, std::int32_t height) {
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpInfoHeaderSize, width, height, 8, 1);
    for (std::uint32_t i = 0; i < 256; ++i) bmp.palette.push_back(i * 0x010101u);
    return bmp;
}

// RLE8 runs of 255 pixels painting 8192 x 8192 pixels.
HostileFile Rle8WholeImage() {
    constexpr int kSide = 8192;
    kyrut_test::BmpFile bmp = Rle8(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        int x = 0;
        for (; x + 255 <= kSide; x += 255) bmp.pixels.insert(bmp.pixels.end(), {255, 0x37});
        bmp.pixels.insert(bmp.pixels.end(), {static_cast<unsigned char>(kSide - x), 0x90, 0, 0});
    }
    bmp.pixels.insert(bmp.pixels.end(), {0, 1});
    return BmpOf(bmp, true);
}

// An RLE8 row of 8 pixels, then 250 MiB of `filler` codes that paint
// nothing, then the end of the bitmap.
HostileFile Rle8Filled(const Bytes& filler) {
    kyrut_test::BmpFile bmp = Rle8(8, 1);
    bmp.pixels = {8, 0x37};
    bmp.pixels.resize(2 + kFillBytes);
    for (std::size_t at = 2; at + filler.size() <= bmp.pixels.size(); at += filler.size()) {
        std::memcpy(&bmp.pixels[at], filler.data(), filler.size());
    }
    bmp.pixels.insert(bmp.pixels.end(), {0, 1});
    return BmpOf(bmp, true);
}
HostileFile Rle8RunsPastRowEnd() { return Refused(Rle8Filled({255, 0x90})); }
HostileFile Rle8StandingJumps() { return Refused(Rle8Filled({0, 2, 0, 0})); }

// 64-bit pixels, 4096 x 4096: 128 MiB of samples for 64 MiB of image.
HostileFile Bmp64Bit() {
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpInfoHeaderSize, 4096, 4096, 64, 0);
    bmp.pixels.resize(BmpStride(4096, 64) * 4096);
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i) {
        bmp.pixels[i] = static_cast<unsigned char>(i % 8 == 7 ? 0x20 : i * 7);
    }
    return BmpOf(bmp, true);
}

// A header of 20000 x 20000 pixels, over the limits, then 16 MiB of rows.
HostileFile BmpHugeClaim() {
    kyrut_test::BmpFile bmp = bmp_test::Header(kXOBBmpInfoHeaderSize, 20000, 20000, 24, 0);
    bmp.pixels.assign(16 * kMiB, 0x5a);
    return Refused(BmpOf(bmp, false));
}

// A million comment extensions before an image of 1 x 1.
// A 1 x 1 GIF image after `count` copies of the extension record `record`.
HostileFile GifAfterExtensions(std::initializer_list<unsigned char> record, int count) {
    HostileFile file;
    file.bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff};
    for (int i = 0; i < count; ++i) file.bytes.insert(file.bytes.end(), record);
    // The image: 1 x 1 at (0, 0), LZW codes clear, 0, end at 3 bits.
    file.bytes.insert(file.bytes.end(),
                      {0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b});
    file.storedBytes = 1;
    file.width = 1;
    file.height = 1;
    file.outputBytes = 4;
    return file;
}

// Comments of one byte.
HostileFile GifManyExtensions() { return GifAfterExtensions({0x21, 0xfe, 1, 'x', 0}, 1000000); }

// Comments of one and two bytes by turns, so that no two records in a row
// have the same size.
HostileFile GifMixedExtensions() {
    return GifAfterExtensions({0x21, 0xfe, 1, 'x', 0, 0x21, 0xfe, 2, 'x', 'y', 0}, 500000);
}

// Comments of no blocks at all, the shortest record there is: three bytes.
HostileFile GifEmptyExtensions() { return GifAfterExtensions({0x21, 0xfe, 0}, 1700000); }

}  // namespace

const std::vector<HostileCase>& HostileCases() {
    static const std::vector<HostileCase> cases = {
        {"png16-rgba-8192", Png16Plain, true},
        {"png16-rgba-8192-interlaced", Png16Interlaced, true},
        {"png-zero-runs-8192", PngZeroRuns, false},
        {"png-one-byte-idats", PngOneByteIdats, false},
        {"png16-one-byte-idats", Png16OneByteIdats, false},
        {"png-many-chunks", PngManyChunks, false},
        {"png-huge-claim", PngHugeClaim, false},
        {"png-tall-narrow", PngTallNarrow, false},
        {"png-tall-narrow-mixed-filters", PngTallNarrowMixedFilters, false},
        {"bmp-huffman-make-up-bomb", HuffmanMakeUpBomb, true},
        {"bmp-huffman-one-pixel-runs", HuffmanOnePixelRuns, false},
        {"bmp-huffman-tall-narrow", HuffmanTallNarrow, false},
        {"bmp-huffman-tall-narrow-unbroken", HuffmanTallNarrowUnbroken, false},
        {"bmp-tall-narrow", BmpTallNarrow, true},
        {"bmp-rle8-whole-image", Rle8WholeImage, false},
        {"bmp-rle8-runs-past-row-end", Rle8RunsPastRowEnd, false},
        {"bmp-rle8-standing-jumps", Rle8StandingJumps, false},
        {"bmp-64-bit", Bmp64Bit, false},
        {"bmp-huge-claim", BmpHugeClaim, false},
        {"gif-many-extensions", GifManyExtensions, false},
        {"gif-empty-extensions", GifEmptyExtensions, false},
        {"gif-mixed-extensions", GifMixedExtensions, false},
    };
    return cases;
}

const HostileFile& HostileFileOf(const HostileCase& hostile) {
    static std::map<std::string, HostileFile> made;
    auto found = made.find(hostile.name);
    if (found == made.end()) found = made.emplace(hostile.name, hostile.make()).first;
    return found->second;
}

std::size_t StoredBytesOf(const Bytes& file) {
    const auto little = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file.at(at + std::size_t(i));
        return value;
    };
    if (file.size() > 33 && file[0] == 0x89 && file[1] == 'P') {
        const auto big = [&](std::size_t at) {
            return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                   std::uint32_t(file[at + 2]) << 8 | file[at + 3];
        };
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        const int colourType = file[25];
        const int bits = kChannels[colourType] * file[24];
        PngShape shape{big(16), big(20), bits, 0, file[28] == 1};  // as gray of `bits` bits
        std::size_t bytes = 0;
        for (const auto& [w, h] : shape.Passes())
            bytes += ((std::size_t(w) * bits + 7) / 8 + 1) * h;
        return bytes;
    }
    const std::uint32_t headerSize = little(14, 4);
    const bool os2 = headerSize == kXOBBmpOs2v1HeaderSize;
    const std::int64_t width = os2 ? little(18, 2) : static_cast<std::int32_t>(little(18, 4));
    std::int64_t height = os2 ? little(20, 2) : static_cast<std::int32_t>(little(22, 4));
    const unsigned bitCount = os2 ? little(24, 2) : little(28, 2);
    if (height < 0) height = -height;
    return BmpStride(width, bitCount) * static_cast<std::size_t>(height);
}

}  // namespace kyrut_bench
