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

// A row of w pixels takes at most w + 1 codes: the runs of a pixel or more,
// none with more codes than pixels, and a white run of 0 first. One more
// lets the last run pass the row's end by a make-up code, to be cut there.
constexpr std::int64_t kMaxCodesBeyondWidth = 2;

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
// past the end read as 0, and Within() tells whether a code reached them. The
// next bits wait in a 64-bit window, refilled eight bytes at a time, so that
// a code costs a shift and a table look-up.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t count)
        : mBytes(bytes), mCount(count), mBits(std::uint64_t(count) * 8) {
        Refill();
    }

    std::uint32_t Peek() const {
        return static_cast<std::uint32_t>(mWindow >> (64 - kXOBBmpHuffmanLongestCode));
    }
    // Skips 0 bits up to the next 1 bit or the end, whole words of zeros at a time.
    void SkipZeros() {
        std::uint64_t position = Position();
        while (position < mBits && position % 8 != 0 && Bit(position) == 0) ++position;
        std::size_t at = static_cast<std::size_t>(position / 8);
        if (position % 8 == 0) {
            std::uint64_t word = 0;
            while (at + 8 <= mCount && (std::memcpy(&word, mBytes + at, 8), word == 0)) at += 8;
            while (at < mCount && mBytes[at] == 0) ++at;
            position = std::min<std::uint64_t>(mBits, std::uint64_t(at) * 8);
            while (position < mBits && Bit(position) == 0) ++position;
        }
        Seek(position);
    }
    // `bits` up to kXOBBmpHuffmanLongestCode, which the window always holds.
    void Skip(int bits) {
        mWindow <<= bits;
        mWindowBits -= bits;
        if (mWindowBits < kXOBBmpHuffmanLongestCode) Refill();
    }
    // False once a code has taken bits past the end.
    bool Within() const { return Position() <= mBits; }
    bool AtEnd() const { return Position() >= mBits; }

private:
    unsigned Bit(std::uint64_t position) const {
        return mBytes[position / 8] >> (7 - position % 8) & 1;
    }
    // The bits read so far, counting the zeros taken past the end.
    std::uint64_t Position() const {
        return std::uint64_t(mNext) * 8 - static_cast<std::uint64_t>(mWindowBits);
    }
    void Seek(std::uint64_t position) {
        mNext = static_cast<std::size_t>(position / 8);
        mWindow = 0;
        mWindowBits = 0;
        Refill();
        Skip(static_cast<int>(position % 8));
    }
    // Tops the window up to at least 57 bits, zeros past the end.
    void Refill() {
        if (mNext + 8 <= mCount) {
            std::uint64_t word = 0;
            for (int i = 0; i < 8; ++i) word = word << 8 | mBytes[mNext + std::size_t(i)];
            mWindow |= word >> mWindowBits;
            const int taken = (63 - mWindowBits) / 8;
            mNext += static_cast<std::size_t>(taken);
            mWindowBits += taken * 8;
            return;
        }
        while (mWindowBits <= 56) {
            const std::uint64_t byte = mNext < mCount ? mBytes[mNext] : 0;
            mWindow |= byte << (56 - mWindowBits);
            ++mNext;
            mWindowBits += 8;
        }
    }

    const unsigned char* mBytes;
    std::size_t mCount;
    std::uint64_t mBits;
    std::size_t mNext = 0;      // the byte after those in the window
    std::uint64_t mWindow = 0;  // the next bits, first bit the highest
    int mWindowBits = 0;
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
    std::int64_t codes = 0;       // the runs' codes this row has read
    unsigned char* row = rows.Height() > 0 ? rows(0) : nullptr;  // row y's pixels
    const auto endRow = [&] {
        x = 0;
        if (++y < rows.Height()) row = rows(y);
        white = true;
        rowStarted = false;
        codes = 0;
    };
    while (y < rows.Height()) {
        // Past the end the bits read as 0: fill bits, which find the end.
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
        // Every run but a first white one of 0 paints a pixel at least, with no
        // more codes than pixels: codes past that paint nothing, and would cost
        // time without end.
        if (++codes > width + kMaxCodesBeyondWidth) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "BMP Huffman 1D row %lld holds more codes than its %lld pixels take",
                               static_cast<long long>(y), static_cast<long long>(width));
        }
        const std::int64_t painted = std::min<std::int64_t>(entry.mRun, width - x);
        const unsigned char* colour = palette.mColours[white ? 0 : 1];
        unsigned char* out = row + x * 4;
        for (std::int64_t i = 0; i < painted; ++i, out += 4) std::memcpy(out, colour, 4);
        x += painted;
        if (entry.mKind == CodeKind::kTerminating) {
            white = !white;
            if (x == width) endRow();
        }
    }
    return XOBImageLoadError::kNone;
}
