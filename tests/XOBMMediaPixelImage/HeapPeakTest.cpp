#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KYRUtBmpWriter.h"
#include "KYRUtHeapWatch.h"
#include "KYRUtPngWriter.h"
#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "PngSuiteFiles.h"
#include "XOBPixelImage.h"
#include "XOBPngAdam7.h"

// The heap a load really takes at its peak, against what XOBImageLimits
// promises: the file's size, twice the decoded-bytes limit and 1 MiB. Each
// file is loaded with a limit of its own decoded size, the tightest that
// lets it decode, so that memory held beside the pixels shows; a file that
// does not decode is loaded under the default limits.
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr long long kSlackBytes = 1LL << 20;

// Every regular file in `folder`, sorted; none when it does not exist.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One IDAT chunk per `piece` bytes of `stream`; one in all for 0.
void PutImageData(Bytes& file, const Bytes& stream, std::size_t piece) {
    if (piece == 0) piece = stream.size();
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t end = std::min(stream.size(), at + piece);
        kyrut_test::PutPngChunk(file, "IDAT", Bytes(stream.begin() + at, stream.begin() + end));
    }
}

Bytes Compress(const Bytes& raw, int level) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), raw.size(), level);
    out.resize(size);
    return out;
}

// A PNG of `width` x `height` samples of `channels` channels and `bitDepth`
// bits (colour type 2 or 6 for 3 or 4), every row of filter type 0, its
// sample bytes a pattern, Adam7 interlaced or not, in IDAT chunks of `piece`
// bytes (0: one chunk), compressed at `level` (0: stored blocks).
Bytes Png(std::uint32_t width, std::uint32_t height, int channels, int bitDepth, bool interlaced,
          int level, std::size_t piece) {
    const std::size_t pixelBytes = std::size_t(channels) * bitDepth / 8;
    Bytes filtered;
    const auto putRows = [&](std::uint32_t passWidth, std::uint32_t passHeight) {
        if (passWidth == 0 || passHeight == 0) return;
        for (std::uint32_t y = 0; y < passHeight; ++y) {
            filtered.push_back(0);
            for (std::size_t x = 0; x < passWidth * pixelBytes; ++x) {
                filtered.push_back(static_cast<unsigned char>((x * 7 + y * 13) >> 3));
            }
        }
    };
    if (interlaced) {
        for (const XOBPngAdam7Pass& pass : kXOBPngAdam7Passes) {
            putRows(pass.Width(width), pass.Height(height));
        }
    } else {
        putRows(width, height);
    }
    Bytes header;
    kyrut_test::PutBigEndian32(header, width);
    kyrut_test::PutBigEndian32(header, height);
    header.push_back(static_cast<unsigned char>(bitDepth));
    header.push_back(channels == 4 ? 6 : 2);
    header.insert(header.end(), {0, 0, static_cast<unsigned char>(interlaced ? 1 : 0)});
    Bytes file;
    kyrut_test::PutPngSignature(file);
    kyrut_test::PutPngChunk(file, "IHDR", header);
    PutImageData(file, Compress(filtered, level), piece);
    kyrut_test::PutPngChunk(file, "IEND", {});
    return file;
}

// An uncompressed bottom-up BMP of 8 bits (a gray palette) or 32.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint32_t bitCount) {
    kyrut_test::BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = bitCount;
    if (bitCount == 8) {
        for (std::uint32_t i = 0; i < 256; ++i) bmp.palette.push_back(i * 0x010101u);
    }
    const std::size_t stride = (std::size_t(width) * bitCount / 8 + 3) / 4 * 4;
    bmp.pixels.resize(stride * std::size_t(height));
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i) {
        bmp.pixels[i] = static_cast<unsigned char>(i * 31 >> 4);
    }
    return kyrut_test::WriteBmp(bmp);
}

// The large cases, written to `tree`: where a decoder's working buffers are
// large enough to show beside the pixels.
std::vector<fs::path> LargeFiles(const KYRUtTempTree& tree) {
    const std::size_t kPiece = std::size_t(64) << 10;
    return {
        tree.AddFile("rgba-4096-idats.png", Png(4096, 4096, 4, 8, false, 1, kPiece)),
        tree.AddFile("rgba16-interlaced.png", Png(1024, 1024, 4, 16, true, 1, kPiece)),
        tree.AddFile("rgb16-plain.png", Png(1024, 768, 3, 16, false, 1, 1 << 16)),
        tree.AddFile("rgb8-stored-split.png", Png(1500, 1000, 3, 8, false, 0, 8192)),
        tree.AddFile("rgba8-stored-one-idat.png", Png(1024, 1024, 4, 8, false, 0, 0)),
        tree.AddFile("bgra-32-bit.bmp", Bmp(2048, 1024, 32)),
        tree.AddFile("indexed-8-bit.bmp", Bmp(3000, 2000, 8)),
    };
}

XOBImageLimits LimitsFor(const Bytes& bytes) {
    XOBPixelImage::SetLimits(XOBImageLimits());
    XOBImageLimits limits;
    XOBPixelImage* image = XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(),
                                                           XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    if (!image) return limits;
    int width = 0;
    int height = 0;
    image->GetSize(width, height);
    image->Release();
    limits.mMaxDecodedBytes = std::size_t(width) * std::size_t(height) * 4;
    return limits;
}

struct Peak {
    long long mBytes;
    bool mDecoded;
};

template <typename Load>
Peak Measure(Load load) {
    XOBPixelImage* image = nullptr;
    long long peak = 0;
    {
        const KYRUtHeapWatch watch;
        image = load();
        peak = watch.Peak();
    }
    if (image) image->Release();
    return {peak, image != nullptr};
}

// Seeds whose working memory is made to outweigh their pixels, so that a
// limit of their own size refuses them: 900 Huffman groups in a 64 x 64
// lossless WebP hold about 3 MiB of libwebp's tables.
bool NeedsMoreThanItsPixels(const fs::path& path) {
    return path.filename() == "webp-many-huffman-groups.webp";
}

TEST(HeapPeak, EveryLoadStaysWithinTheFileTwiceTheDecodedLimitAndOneMebibyte) {
    std::vector<fs::path> files = FilesIn(KYRUT_FUZZ_SEED_DIR);
    const std::vector<fs::path> suite = png_test::PngFilesUnder(png_test::SuiteDir());
    files.insert(files.end(), suite.begin(), suite.end());
    const KYRUtTempTree tree;
    const std::vector<fs::path> large = LargeFiles(tree);
    files.insert(files.end(), large.begin(), large.end());
    ASSERT_FALSE(FilesIn(KYRUT_FUZZ_SEED_DIR).empty()) << "no seeds in " << KYRUT_FUZZ_SEED_DIR;

    double worstRatio = 0;
    std::string worst;
    for (const fs::path& path : files) {
        const Bytes bytes = kyrut_test::ReadFile(path);
        const XOBImageLimits limits = LimitsFor(bytes);
        const bool decodes = limits.mMaxDecodedBytes != XOBImageLimits().mMaxDecodedBytes;
        const long long bound = static_cast<long long>(bytes.size()) +
                                2 * static_cast<long long>(limits.mMaxDecodedBytes) + kSlackBytes;
        XOBPixelImage::SetLimits(limits);
        const XOBString name(path.c_str());
        const Peak fromMemory = Measure([&] {
            return XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                                   XOB_LOAD_DEFAULT);
        });
        const Peak fromFile = Measure([&] {
            return XOBPixelImage::CreateFromFile(name, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
        });
        for (const auto& [way, peak] :
             {std::pair{"memory", fromMemory}, std::pair{"file", fromFile}}) {
            EXPECT_LE(peak.mBytes, bound) << path << " from " << way << ": peak " << peak.mBytes
                                          << " bytes, bound " << bound << " (file " << bytes.size()
                                          << ", decoded limit " << limits.mMaxDecodedBytes << ")";
            // The limit an image needs is its own size: nothing it holds beside
            // the pixels may make it over the limits, except where a file is
            // made to need more working memory than its pixels.
            EXPECT_EQ(peak.mDecoded, decodes && !NeedsMoreThanItsPixels(path))
                << path << " from " << way << ": " << XOBPixelImage::GetLastLoadErrorDetail();
            const double ratio = static_cast<double>(peak.mBytes) / static_cast<double>(bound);
            if (ratio > worstRatio) {
                worstRatio = ratio;
                worst = path.filename().string() + " from " + way;
            }
        }
    }
    XOBPixelImage::SetLimits(XOBImageLimits());
    std::printf("%zu files; highest peak / bound %.3f: %s\n", files.size(), worstRatio,
                worst.c_str());
}

}  // namespace
