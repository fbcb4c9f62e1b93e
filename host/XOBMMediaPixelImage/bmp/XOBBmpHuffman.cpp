#include "XOBBmpHuffman.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBBmpHuffmanCodes.h"
#include "XOBBmpPalette.h"

namespace {

enum class CodeKind : std::uint8_t { kNone, kTerminating, kMakeUp, kEndOfLine };

struct Entry {
    std::uint16_t mRun = 0;
    std::uint8_t mLength = 0;
    CodeKind mKind = CodeKind::kNone;
};

constexpr std::uint32_t kPeekValues = 1u << kXOBBmpHuffmanLongestCode;

// For each colour, what the next kXOBBmpHuffmanLongestCode bits begin with.
class CodeTables {
public:
    CodeTables() {
        for (int white = 0; white < 2; ++white) {
            for (const XOBBmpHuffmanCode& code :
                 white ? Span(kXOBBmpWhiteCodes) : Span(kXOBBmpBlackCodes)) {
                Add(white, code.mBits, code.mRun,
                    code.mRun < kXOBBmpHuffmanMakeUpUnit ? CodeKind::kTerminating
                                                         : CodeKind::kMakeUp);
            }
            for (const XOBBmpHuffmanCode& code : Span(kXOBBmpSharedMakeUpCodes)) {
                Add(white, code.mBits, code.mRun, CodeKind::kMakeUp);
            }
            Add(white, kXOBBmpHuffmanEndOfLine, 0, CodeKind::kEndOfLine);
        }
    }
    const Entry& Find(bool white, std::uint32_t peek) const { return mEntries[white][peek]; }

private:
    struct Codes {
        const XOBBmpHuffmanCode* mBegin;
        const XOBBmpHuffmanCode* mEnd;
        const XOBBmpHuffmanCode* begin() const { return mBegin; }
        const XOBBmpHuffmanCode* end() const { return mEnd; }
    };
    template <std::size_t kCount>
    static Codes Span(const XOBBmpHuffmanCode (&codes)[kCount]) {
        return {codes, codes + kCount};
    }

    // Every peek that starts with `bits` gives this code.
    void Add(int white, const char* bits, std::uint16_t run, CodeKind kind) {
        const auto length = static_cast<int>(std::strlen(bits));
        std::uint32_t prefix = 0;
        for (int i = 0; i < length; ++i) prefix = prefix << 1 | (bits[i] == '1');
        const int free = kXOBBmpHuffmanLongestCode - length;
        for (std::uint32_t rest = 0; rest < (1u << free); ++rest) {
            mEntries[white][prefix << free | rest] = {run, static_cast<std::uint8_t>(length), kind};
        }
    }

    Entry mEntries[2][kPeekValues];
};

const CodeTables& TheCodeTables() {
    static const CodeTables tables;
    return tables;
}

// The bits of the pixel data, first bit the high one of the first byte; bits
// past the end read as 0, and Within() tells whether a code reached them.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t count)
        : mBytes(bytes), mCount(count), mBits(std::uint64_t(count) * 8) {}

    std::uint32_t Peek() const {
        const std::size_t at = static_cast<std::size_t>(mPosition / 8);
        std::uint32_t window = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            window = window << 8 | (at + i < mCount ? mBytes[at + i] : 0u);
        }
        const int skip = static_cast<int>(mPosition % 8);
        return window >> (24 - skip - kXOBBmpHuffmanLongestCode) & (kPeekValues - 1);
    }
    // Skips 0 bits up to the next 1 bit or the end.
    void SkipZeros() {
        while (mPosition < mBits) {
            const unsigned byte = mBytes[mPosition / 8];
            if (mPosition % 8 == 0 && byte == 0) {
                mPosition += 8;
            } else if ((byte >> (7 - mPosition % 8) & 1) == 0) {
                ++mPosition;
            } else {
                break;
            }
        }
    }
    void Skip(int bits) { mPosition += static_cast<std::uint64_t>(bits); }
    // False once a code has taken bits past the end.
    bool Within() const { return mPosition <= mBits; }
    bool AtEnd() const { return mPosition >= mBits; }

private:
    const unsigned char* mBytes;
    std::size_t mCount;
    std::uint64_t mBits;
    std::uint64_t mPosition = 0;
};

}  // namespace

XOBImageLoadError XOBDecodeBmpHuffman(const unsigned char* data, std::size_t size,
                                      const XOBBmpLayout& layout, const XOBBmpRowMap& rows) {
    const CodeTables& tables = TheCodeTables();
    XOBBmpPalette palette;
    XOBReadBmpPalette(data, layout, palette);
    BitReader bits(data + layout.mPixelOffset, size - layout.mPixelOffset);
    const std::int64_t width = rows.Width();
    const auto endsEarly = [] {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP Huffman 1D data ends before the last row");
    };

    std::int64_t x = 0;
    std::int64_t y = 0;
    bool white = true;
    bool rowStarted = false;      // a code of this row has been read
    bool afterEndOfLine = false;  // and the last code was an end of line
    const auto endRow = [&] {
        x = 0;
        ++y;
        white = true;
        rowStarted = false;
    };
    while (y < rows.Height()) {
        if (bits.AtEnd()) return endsEarly();
        const std::uint32_t peek = bits.Peek();
        Entry entry;
        if (peek == 0) {  // fill bits (no code has 13 zeros), then an end of line
            bits.SkipZeros();
            if (bits.AtEnd()) return endsEarly();
            bits.Skip(1);
            entry.mKind = CodeKind::kEndOfLine;
        } else {
            entry = tables.Find(white, peek);
            if (entry.mKind == CodeKind::kNone) {
                return XOBFailLoad(XOBImageLoadError::kCorrupt,
                                   "BMP Huffman 1D data holds no valid %s code in row %lld",
                                   white ? "white" : "black", static_cast<long long>(y));
            }
            bits.Skip(entry.mLength);
            if (!bits.Within()) return endsEarly();
        }

        if (entry.mKind == CodeKind::kEndOfLine) {
            if (rowStarted) {
                endRow();
            } else if (afterEndOfLine) {
                break;  // two in a row: the end of the data
            }
            afterEndOfLine = true;
            continue;
        }
        afterEndOfLine = false;
        rowStarted = true;
        const std::int64_t painted = std::min<std::int64_t>(entry.mRun, width - x);
        const unsigned char* colour = palette.mColours[white ? 0 : 1];
        unsigned char* out = rows(y) + x * 4;
        for (std::int64_t i = 0; i < painted; ++i, out += 4) std::memcpy(out, colour, 4);
        x += painted;
        if (entry.mKind == CodeKind::kTerminating) {
            white = !white;
            if (x == width) endRow();
        }
    }
    return XOBImageLoadError::kNone;
}
