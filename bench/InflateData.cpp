/*
 * Builds the named sets of PNG image data that the inflaters are timed on. Corpus files are taken
 * as they are, while the other sets start from decoded corpus pictures, which are resampled,
 * filtered, compressed and written as PNG files in memory. Either way the file's bytes end in
 * DataOf, which finds the image chunks and joins their payloads, so every inflater gets the same
 * data. InflateSet drives this on the first request for a name and answers later ones from its
 * map.
 */
#include "InflateData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "CorpusImages.h"
#include "KYRUtPngWriter.h"
#include "XOBPngStreamedDecode.h"

namespace kyrut_bench {

// Each name needs its own branch in InflateSet, which throws for a name it cannot fill.
const char* const kInflateSets[4] = {"icons", "icons16", "large", "split4096"};

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kIcon16Side = 48;
constexpr std::size_t kIcon16Count = 12;
constexpr int kSplitSide = 4096;
constexpr std::size_t kSplitChunkBytes = std::size_t(8) << 10;

bool Walk(const Bytes& file, XOBPngChunks& chunks) {
    return XOBReadPngChunks(file.data(), file.size(), XOBImageLimits(), chunks) ==
           XOBImageLoadError::kNone;
}

// Takes the file by value because the result must own the bytes its chunks point into. Moving an
// ImageData keeps that buffer and so the pointers; a copy's chunks would still point into the
// source's file.
ImageData DataOf(Bytes file) {
    ImageData data;
    data.file = std::move(file);
    if (!Walk(data.file, data.chunks)) throw std::runtime_error("cannot read a made PNG file");
    const unsigned char* chunk = data.chunks.mFirstImageChunk;
    for (std::size_t i = 0; i < data.chunks.mImageChunkCount; ++i) {
        const std::size_t length = std::size_t{chunk[0]} << 24 | std::size_t{chunk[1]} << 16 |
                                   std::size_t{chunk[2]} << 8 | chunk[3];
        // The payload starts after 4 length and 4 type bytes; the step of 12 + length also passes
        // the 4 CRC bytes and lands on the next chunk's length.
        data.stream.insert(data.stream.end(), chunk + 8, chunk + 8 + length);
        chunk += 12 + length;
    }
    data.pieceBytes = XOBPngStreamedPieceBytes(data.chunks.mHeader);
    return data;
}

// Rows of `rowBytes` sample bytes each behind filter type 1 (Sub), `step`
// bytes a pixel: what an encoder keeps for smooth images.
Bytes SubFiltered(const Bytes& samples, std::size_t rowBytes, std::size_t step) {
    // Needs whole rows: the size of `samples` must be a multiple of `rowBytes`, which adds one
    // filter byte a row.
    Bytes filtered;
    filtered.reserve(samples.size() + samples.size() / rowBytes);
    for (std::size_t row = 0; row < samples.size(); row += rowBytes) {
        filtered.push_back(1);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            const unsigned char left = x >= step ? samples[row + x - step] : 0;
            // Subtracts the unfiltered byte one pixel back, modulo 256: 4 after 250 is stored as
            // 10.
            filtered.push_back(static_cast<unsigned char>(samples[row + x] - left));
        }
    }
    return filtered;
}

// A PNG file of the filtered rows, its image data split every `chunkBytes`.
Bytes PngFile(int side, int bitDepth, int colourType, const Bytes& filtered,
              std::size_t chunkBytes) {
    const Bytes stream = kyrut_test::ZlibCompress(filtered);
    Bytes file;
    kyrut_test::PutPngSignature(file);
    kyrut_test::PutPngChunk(file, "IHDR",
                            kyrut_test::PngHeaderData(side, side, bitDepth, colourType));
    // `chunkBytes` must be above 0. SIZE_MAX gives a single chunk: the first step takes `at` from
    // 0 to SIZE_MAX, which ends the loop before a second sum could wrap.
    for (std::size_t at = 0; at < stream.size(); at += chunkBytes) {
        const std::size_t end = std::min(stream.size(), at + chunkBytes);
        kyrut_test::PutPngChunk(file, "IDAT", Bytes(stream.begin() + at, stream.begin() + end));
    }
    kyrut_test::PutPngChunk(file, "IEND", {});
    return file;
}

// A 16-bit RGBA icon as a renderer would draw it: `icon` averaged down to
// kIcon16Side pixels a side in 16-bit precision, so that the low bytes vary.
Bytes Icon16(const RgbaImage& icon) {
    // `icon` must be at least kIcon16Side pixels each way, or some cells get no pixel and the
    // division by their count fails.
    std::vector<std::uint32_t> sums(std::size_t(kIcon16Side) * kIcon16Side * 4);
    std::vector<std::uint32_t> counts(std::size_t(kIcon16Side) * kIcon16Side);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const std::size_t at = std::size_t(y * kIcon16Side / icon.height) * kIcon16Side +
                                   std::size_t(x * kIcon16Side / icon.width);
            for (int c = 0; c < 4; ++c) sums[at * 4 + c] += icon.At(x, y)[c];
            ++counts[at];
        }
    }
    Bytes samples;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const std::uint32_t count = counts[i / 4];
        // 257 stretches 8 bits to 16 (255 becomes 65535), and half the count rounds to nearest. A
        // sum of 3210 over 25 pixels gives 32999, stored high byte first as 0x80, 0xE7.
        const std::uint32_t value = (sums[i] * 257 + count / 2) / count;
        samples.push_back(static_cast<unsigned char>(value >> 8));
        samples.push_back(static_cast<unsigned char>(value));
    }
    return PngFile(kIcon16Side, 16, 6, SubFiltered(samples, std::size_t(kIcon16Side) * 8, 8),
                   SIZE_MAX);
}

std::vector<ImageData> MakeIcons16() {
    std::vector<ImageData> set;
    for (const CorpusFile& file : CorpusSet("png/icons")) {
        // At 256 pixels a side, each cell averages 5 or 6 pixels each way.
        if (file.width != 256 || file.height != 256) continue;
        set.push_back(DataOf(Icon16(ReadPng(file.path))));
        if (set.size() == kIcon16Count) break;
    }
    if (set.empty()) throw std::runtime_error("no 256-pixel icon to make 16-bit icons of");
    return set;
}

// The corpus's photograph enlarged to kSplitSide a side, as RGB.
std::vector<ImageData> MakeSplit() {
    const std::vector<CorpusFile>& large = CorpusSet("png/large");
    const auto photo = std::find_if(large.begin(), large.end(), [](const CorpusFile& file) {
        return file.path.find("photo") != std::string::npos;
    });
    if (photo == large.end()) throw std::runtime_error("no photograph among the large images");
    const RgbaImage image = Scaled(ReadPng(photo->path), kSplitSide, kSplitSide);
    Bytes samples;
    samples.reserve(image.pixels.size() / 4 * 3);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // The end pointer is exclusive, so this copies R, G and B and drops alpha.
        samples.insert(samples.end(), &image.pixels[i], &image.pixels[i + 3]);
    }
    const Bytes filtered = SubFiltered(samples, std::size_t(kSplitSide) * 3, 3);
    std::vector<ImageData> set;
    set.push_back(DataOf(PngFile(kSplitSide, 8, 2, filtered, kSplitChunkBytes)));
    return set;
}

std::vector<ImageData> FromCorpus(const std::vector<CorpusFile>& files) {
    std::vector<ImageData> set;
    for (const CorpusFile& file : files) set.push_back(DataOf(file.bytes));
    return set;
}

}  // namespace

const std::vector<ImageData>& InflateSet(const std::string& name) {
    static std::map<std::string, std::vector<ImageData>> sets;
    // References into a std::map survive later insertions, so sets handed out earlier stay valid.
    // An empty entry counts as not made: if making it throws, the next call tries again.
    std::vector<ImageData>& set = sets[name];
    if (!set.empty()) return set;
    if (name == "icons") set = FromCorpus(CorpusSet("png/icons"));
    if (name == "icons16") set = MakeIcons16();
    if (name == "large") set = FromCorpus(CorpusSet("png/large"));
    if (name == "split4096") set = MakeSplit();
    if (set.empty()) throw std::runtime_error("no inflate set " + name);
    return set;
}

}  // namespace kyrut_bench
