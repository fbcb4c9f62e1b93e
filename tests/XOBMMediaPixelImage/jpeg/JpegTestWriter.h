#ifndef JPEG_TEST_WRITER_H
#define JPEG_TEST_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// JPEG files for the tests, written by libjpeg's compressor in memory with
// the variant each test names, and the Exif blocks and byte edits they need.
namespace jpeg_test {

using Bytes = std::vector<unsigned char>;

struct WriteOptions {
    J_COLOR_SPACE mInput = JCS_RGB;     // what `samples` hold: gray, RGB or CMYK
    J_COLOR_SPACE mStored = JCS_YCbCr;  // what the file stores
    int mSampling[4][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};  // horizontal, vertical
    bool mProgressive = false;
    bool mArithmetic = false;
    int mRestartRows = 0;  // a restart marker every this many MCU rows
    int mQuality = 100;
    int mAdobe = -1;       // -1 as libjpeg chooses for the colour space, 0 none, 1 written
    bool mJfif = true;     // where libjpeg writes it (gray and YCbCr)
    int mDensityUnit = 0;  // JFIF: 0 aspect ratio, 1 per inch, 2 per centimetre
    int mDensityX = 1;
    int mDensityY = 1;
    Bytes mApp1;  // an APP1 payload (an Exif block), written when not empty
};

inline Bytes Write(const Bytes& samples, int width, int height, const WriteOptions& options) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = options.mInput;
    info.input_components = options.mInput == JCS_GRAYSCALE ? 1
                            : options.mInput == JCS_CMYK    ? 4
                                                            : 3;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, options.mStored);
    jpeg_set_quality(&info, options.mQuality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = options.mSampling[c][0];
        info.comp_info[c].v_samp_factor = options.mSampling[c][1];
    }
    if (options.mProgressive) jpeg_simple_progression(&info);
    info.arith_code = options.mArithmetic ? TRUE : FALSE;
    info.restart_in_rows = options.mRestartRows;
    if (options.mAdobe >= 0) info.write_Adobe_marker = options.mAdobe ? TRUE : FALSE;
    if (!options.mJfif) info.write_JFIF_header = FALSE;
    info.density_unit = static_cast<UINT8>(options.mDensityUnit);
    info.X_density = static_cast<UINT16>(options.mDensityX);
    info.Y_density = static_cast<UINT16>(options.mDensityY);
    jpeg_start_compress(&info, TRUE);
    if (!options.mApp1.empty()) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, options.mApp1.data(),
                          static_cast<unsigned>(options.mApp1.size()));
    }
    const std::size_t rowBytes = std::size_t(width) * static_cast<unsigned>(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(out, out + outSize);
    std::free(out);
    return file;
}

inline void Put16(Bytes& out, unsigned value, bool bigEndian) {
    if (bigEndian) {
        out.insert(out.end(),
                   {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
    } else {
        out.insert(out.end(),
                   {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)});
    }
}

inline void Put32(Bytes& out, std::uint32_t value, bool bigEndian) {
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// An APP1 Exif payload whose IFD0 holds the orientation (0: no such tag)
// and, when `resolutionX` > 0, XResolution and YResolution over 1 and the
// ResolutionUnit `unit`.
inline Bytes Exif(int orientation, bool bigEndian, std::uint32_t resolutionX = 0,
                  std::uint32_t resolutionY = 0, int unit = 2) {
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), bigEndian ? std::initializer_list<unsigned char>{'M', 'M'}
                                    : std::initializer_list<unsigned char>{'I', 'I'});
    Put16(out, 42, bigEndian);
    Put32(out, 8, bigEndian);
    const unsigned count = (orientation ? 1 : 0) + (resolutionX ? 3 : 0);
    Put16(out, count, bigEndian);
    const std::uint32_t rationals = 8 + 2 + count * 12 + 4;
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
        Put16(out, tag, bigEndian);
        Put16(out, type, bigEndian);
        Put32(out, 1, bigEndian);
        if (type == 3) {
            Put16(out, value, bigEndian);
            Put16(out, 0, bigEndian);
        } else {
            Put32(out, value, bigEndian);
        }
    };
    if (orientation) entry(0x0112, 3, static_cast<std::uint32_t>(orientation));
    if (resolutionX) {
        entry(0x011A, 5, rationals);
        entry(0x011B, 5, rationals + 8);
        entry(0x0128, 3, static_cast<std::uint32_t>(unit));
    }
    Put32(out, 0, bigEndian);  // no next directory
    if (resolutionX) {
        for (std::uint32_t value : {resolutionX, 1u, resolutionY, 1u}) Put32(out, value, bigEndian);
    }
    return out;
}

// Where the first marker `code` (0xFF code) lies in `file`, past the SOI.
inline std::size_t FindMarker(const Bytes& file, unsigned char code) {
    for (std::size_t i = 2; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == code) return i;
    }
    return file.size();
}

}  // namespace jpeg_test

#endif
