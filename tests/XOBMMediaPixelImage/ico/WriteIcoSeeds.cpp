/*
 * Builds a fixed set of small icon and cursor files in memory and writes each under its own name
 * into the folder given on the command line. Most come from noise models turned into directory
 * entries; the compressed, bit-field and PNG images are put together by hand, since the models
 * cannot express them. The noise is seeded from size and depth, so each run gives the same
 * bitmaps.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "IcoTestFiles.h"
#include "KYRUtImageFiles.h"
#include "KYRUtWriteFile.h"

// Writes the icon decoder's seeds of the decoder fuzzer, one for each variant
// read and each refusal worth keeping: ico_write_seeds fuzz/decoders/seeds

namespace {

using ico_test::BitmapEntry;
using ico_test::IcoEntry;
using ico_test::IcoOf;
using ico_test::ModelBitmap;
using ico_test::NoiseBitmap;

ModelBitmap Variant(ModelBitmap model, bool withMask, bool topDown) {
    model.withMask = withMask;
    model.topDown = topDown;
    return model;
}

// Only the image is set: the directory's width, height and depth keep the defaults of IcoEntry,
// unlike those that BitmapEntry fills in.
IcoEntry Png(int width, int height) {
    IcoEntry entry;
    entry.image = kyrut_test::MakePng(width, height, 0x336699ff, 3780);
    return entry;
}

std::vector<std::pair<std::string, std::vector<unsigned char>>> Seeds() {
    IcoEntry rle;
    {
        ico_test::BmpFile file;
        file.width = 4;
        // This is the height as stored, colour and mask rows together, so 4 means an image of 2
        // rows.
        file.height = 4;
        file.bitCount = 8;
        file.compression = 1;
        file.palette = {0x102030};
        file.pixels = {4, 0, 4, 0, 0, 1};
        rle.image = kyrut_test::IconBitmap(file);
    }
    IcoEntry bitfields;
    {
        ico_test::BmpFile file;
        file.width = 2;
        file.height = 2;
        file.bitCount = 32;
        file.compression = 3;
        file.trailingMasks = {0xff, 0xff00, 0xff0000};
        // One row of two 32-bit pixels, then one mask row padded to 4 bytes, whose top bit marks
        // the first pixel transparent.
        file.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0, 0, 0};
        bitfields.image = kyrut_test::IconBitmap(file);
    }
    IcoEntry broken = BitmapEntry(NoiseBitmap(16, 16, 24));
    // The offset of 1048576 lies far past the end of the file, while the intact entry beside it is
    // the smaller one, 3 x 3.
    broken.offset = 1 << 20;
    return {
        {"ico-1bit-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 1))})},
        {"ico-4bit-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 4))})},
        {"ico-8bit-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 8))})},
        {"ico-16bit-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 16))})},
        {"ico-24bit-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 24))})},
        {"ico-32bit-alpha.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 32))})},
        {"ico-32bit-zero-alpha-mask.ico", IcoOf({BitmapEntry(NoiseBitmap(9, 5, 32, true))})},
        {"ico-24bit-no-mask.ico",
         IcoOf({BitmapEntry(Variant(NoiseBitmap(9, 5, 24), false, false))})},
        {"ico-8bit-top-down.ico", IcoOf({BitmapEntry(Variant(NoiseBitmap(9, 5, 8), true, true))})},
        {"ico-32bit-bitfields.ico", IcoOf({bitfields})},
        {"ico-png.ico", IcoOf({Png(5, 3)})},
        {"ico-choice-of-four.ico",
         IcoOf({BitmapEntry(NoiseBitmap(4, 4, 8)), Png(6, 6), BitmapEntry(NoiseBitmap(6, 6, 32)),
                BitmapEntry(NoiseBitmap(3, 8, 4))})},
        {"ico-broken-entry-passed-over.ico", IcoOf({broken, BitmapEntry(NoiseBitmap(3, 3, 24))})},
        {"ico-rle8-refused.ico", IcoOf({rle})},
        {"cur-8bit-mask.cur", IcoOf({BitmapEntry(NoiseBitmap(7, 7, 8))}, kXOBIcoTypeCursor)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // The first failed write ends the run with status 1 and leaves the seeds already written in
    // place.
    for (const auto& [name, bytes] : Seeds()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        if (!kyrut_test::WriteFile(path, bytes)) return 1;
    }
    return 0;
}
