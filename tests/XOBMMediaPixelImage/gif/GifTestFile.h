#ifndef GIF_TEST_FILE_H
#define GIF_TEST_FILE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// GIF files written byte by byte for the tests, with the LZW data of a frame
// coded one index a code (a clear code before the code width would grow), so
// that what each byte means is known, and a model of what a decoder shows of
// the first frame.
namespace gif_test {

using Bytes = std::vector<unsigned char>;

struct Colour {
    unsigned char mRed;
    unsigned char mGreen;
    unsigned char mBlue;
};
// 2, 4, ... 256 entries, as a GIF colour table holds; empty: none.
using Palette = std::vector<Colour>;

inline void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// The bits of a colour table's size field: 2^(bits + 1) entries.
inline unsigned char TableBits(const Palette& palette) {
    unsigned char bits = 0;
    while ((std::size_t{2} << bits) < palette.size()) ++bits;
    return bits;
}

inline void PutTable(Bytes& out, const Palette& palette) {
    for (const Colour& colour : palette)
        out.insert(out.end(), {colour.mRed, colour.mGreen, colour.mBlue});
}

// The signature and the logical screen descriptor, with its global table.
inline Bytes Header(unsigned width, unsigned height, const Palette& global,
                    const char* signature = "GIF89a") {
    Bytes out(signature, signature + 6);
    Put16(out, width);
    Put16(out, height);
    out.push_back(global.empty() ? 0 : static_cast<unsigned char>(0x80 | 0x70 | TableBits(global)));
    out.insert(out.end(), {0, 0});  // background index, aspect ratio
    PutTable(out, global);
    return out;
}

// Data split into sub-blocks, with the zero-length block that ends them.
inline Bytes SubBlocks(const Bytes& data) {
    Bytes out;
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<unsigned char>(length));
        out.insert(out.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + length));
    }
    out.push_back(0);
    return out;
}

// An extension: its label and its data in sub-blocks.
inline Bytes Extension(unsigned char label, const Bytes& data) {
    Bytes out = {0x21, label};
    const Bytes blocks = SubBlocks(data);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// A graphic control extension; `transparent` < 0 sets no transparent index.
inline Bytes ControlExtension(int transparent) {
    return Extension(0xf9, {static_cast<unsigned char>(transparent >= 0 ? 1 : 0), 0, 0,
                            static_cast<unsigned char>(transparent >= 0 ? transparent : 0)});
}

inline Bytes Comment(const std::string& text) {
    return Extension(0xfe, Bytes(text.begin(), text.end()));
}

// LZW codes of `codeBits` bits each, least significant bit first.
class CodeWriter {
public:
    explicit CodeWriter(int codeBits) : mCodeBits(codeBits) {}
    void Put(unsigned code) {
        mBuffer |= std::uint32_t{code} << mUsed;
        for (mUsed += mCodeBits; mUsed >= 8; mUsed -= 8, mBuffer >>= 8) {
            mBytes.push_back(static_cast<unsigned char>(mBuffer & 0xff));
        }
    }
    Bytes Finish() {
        if (mUsed > 0) mBytes.push_back(static_cast<unsigned char>(mBuffer & 0xff));
        return mBytes;
    }

private:
    int mCodeBits;
    std::uint32_t mBuffer = 0;
    int mUsed = 0;
    Bytes mBytes;
};

// The LZW minimum code size byte and the sub-blocks of `indices`, a code
// each, a clear code whenever the table would grow past the first code
// width; `codes` come after them, before the end code, as raw codes of
// that width.
inline Bytes Lzw(const Bytes& indices, int minCodeSize = 8,
                 std::initializer_list<unsigned> codes = {}, bool endCode = true) {
    const unsigned clear = 1u << minCodeSize;
    CodeWriter writer(minCodeSize + 1);
    unsigned sinceClear = clear;
    for (unsigned char index : indices) {
        if (sinceClear + 2 >= clear) {
            writer.Put(clear);
            sinceClear = 0;
        }
        writer.Put(index);
        ++sinceClear;
    }
    for (unsigned code : codes) writer.Put(code);
    if (endCode) writer.Put(clear + 1);
    Bytes out = {static_cast<unsigned char>(minCodeSize)};
    const Bytes blocks = SubBlocks(writer.Finish());
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// A frame: where it lies, its own table, and its indices row by row from the
// top (the writer puts an interlaced frame's rows in the file's order).
struct Frame {
    unsigned mLeft = 0;
    unsigned mTop = 0;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    bool mInterlaced = false;
    Palette mLocal;
    Bytes mIndices;
};

// The rows of a frame in the order an interlaced file holds them.
inline Bytes Interlace(const Bytes& indices, unsigned width, unsigned height) {
    Bytes out;
    const unsigned passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes) {
        for (unsigned y = pass[0]; y < height; y += pass[1]) {
            out.insert(out.end(), indices.begin() + static_cast<long>(y * width),
                       indices.begin() + static_cast<long>((y + 1) * width));
        }
    }
    return out;
}

// The image descriptor, local table and LZW data of `frame`.
inline Bytes Image(const Frame& frame, int minCodeSize = 8) {
    Bytes out = {0x2c};
    Put16(out, frame.mLeft);
    Put16(out, frame.mTop);
    Put16(out, frame.mWidth);
    Put16(out, frame.mHeight);
    unsigned char flags = frame.mInterlaced ? 0x40 : 0;
    if (!frame.mLocal.empty()) flags |= 0x80 | TableBits(frame.mLocal);
    out.push_back(flags);
    PutTable(out, frame.mLocal);
    const Bytes data = Lzw(
        frame.mInterlaced ? Interlace(frame.mIndices, frame.mWidth, frame.mHeight) : frame.mIndices,
        minCodeSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline const Bytes kTrailer = {0x3b};

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Indices below `colours`, scattered so that rows and pixels differ.
inline Bytes Pattern(unsigned width, unsigned height, unsigned colours) {
    Bytes out(std::size_t{width} * height);
    for (std::uint32_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<unsigned char>(((i + 1) * 2654435761u >> 16) % colours);
    }
    return out;
}

// A table whose entries all differ.
inline Palette Colours(unsigned count, unsigned char seed) {
    Palette palette(count);
    for (unsigned i = 0; i < count; ++i) {
        palette[i] = {static_cast<unsigned char>(seed + i * 5), static_cast<unsigned char>(i * 3),
                      static_cast<unsigned char>(255 - i)};
    }
    return palette;
}

// What a decoder shows of the first frame: a transparent canvas of
// `width` x `height`, the frame's pixels on it where they fall within it, in
// `palette` (indices past it opaque black, `transparent` left clear).
inline Bytes Composite(unsigned width, unsigned height, const Frame& frame, const Palette& palette,
                       int transparent = -1) {
    Bytes out(std::size_t{width} * height * 4, 0);
    for (unsigned y = 0; y < frame.mHeight; ++y) {
        for (unsigned x = 0; x < frame.mWidth; ++x) {
            const unsigned canvasX = frame.mLeft + x;
            const unsigned canvasY = frame.mTop + y;
            const unsigned index = frame.mIndices[std::size_t{y} * frame.mWidth + x];
            if (canvasX >= width || canvasY >= height || static_cast<int>(index) == transparent) {
                continue;
            }
            const Colour colour = index < palette.size() ? palette[index] : Colour{0, 0, 0};
            unsigned char* pixel = &out[(std::size_t{canvasY} * width + canvasX) * 4];
            pixel[0] = colour.mRed;
            pixel[1] = colour.mGreen;
            pixel[2] = colour.mBlue;
            pixel[3] = 255;
        }
    }
    return out;
}

}  // namespace gif_test

#endif
