#include "XOBBmpHuffman.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "XOBBmpHuffmanCodes.h"
#include "XOBBmpPalette.h"
#include "XOBByteOrder.h"

namespace {

enum class CodeKind : std::uint8_t { kNone, kTerminating, kMakeUp, kEndOfLine };

struct Entry {
    std::uint16_t mRun = 0;
    std::uint8_t mLength = 0;
    CodeKind mKind = CodeKind::kNone;
};

// The bits a group look-up reads, and the most codes a group takes: enough
// for three runs of a pixel (white's code of 6 bits between black's of 3, or
// black's between white's), the most codes for the fewest pixels.
constexpr int kGroupBits = 15;
constexpr int kGroupMaxCodes = 3;
constexpr int kGroupMaxPixels = kGroupMaxCodes * 63;  // a terminating code's run is below 64

// The terminating codes of a pixel or more that the next kGroupBits bits
// hold whole, from the current colour on, the colours taking turns: the
// codes of a busy row are decoded several to a look-up. No codes when the
// next code is none of them: a make-up code, a run of 0, an end of line, a
// code longer than the group's bits, or no code. Four bytes, so that the
// tables of both colours take 256 KiB. The codes' lengths lie in the low six
// bits, so that shifting the window by them takes no mask; the last run is
// what the first two leave of the pixels.
struct Group {
    std::uint32_t mBits : 6;  // the codes' lengths
    std::uint32_t mCodes : 2;
    std::uint32_t mPixels : 8;  // their runs'
    std::uint32_t mFirstRun : 6;
    std::uint32_t mSecondRun : 6;  // 0 for a group of one code
    std::uint32_t mFirstBits : 4;  // the first code's length
};
static_assert(kGroupBits < 64 && kGroupMaxCodes < 4 && kGroupMaxPixels < 256 &&
                  kXOBBmpHuffmanLongestCode < 16,
              "a group's fields hold its bits, codes and pixels");

// A code's bits, as the tables print them, as a number.
constexpr std::uint32_t CodeValue(const char* bits) {
    std::uint32_t value = 0;
    for (; *bits != '\0'; ++bits) value = value << 1 | (*bits == '1' ? 1u : 0u);
    return value;
}

constexpr int kEndOfLineBits =
    static_cast<int>(std::char_traits<char>::length(kXOBBmpHuffmanEndOfLine));
constexpr std::uint32_t kEndOfLine = CodeValue(kXOBBmpHuffmanEndOfLine);

// The window the bit reader keeps ahead: a code or a group.
constexpr int kWindowBits = std::max(kXOBBmpHuffmanLongestCode, kGroupBits);
constexpr std::uint32_t kPeekValues = 1u << kXOBBmpHuffmanLongestCode;
constexpr std::uint32_t kGroupValues = 1u << kGroupBits;

// A row of w pixels takes at most w + 1 codes: the runs of a pixel or more,
// none with more codes than pixels, and a white run of 0 first. One more
// lets the last run pass the row's end by a make-up code, to be cut there.
constexpr std::int64_t kMaxCodesBeyondWidth = 2;

// For each colour, what the next kXOBBmpHuffmanLongestCode bits begin with,
// and the group the next kGroupBits bits hold. Plain arrays, built once.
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
        for (int white = 0; white < 2; ++white) {
            for (std::uint32_t bits = 0; bits < kGroupValues; ++bits) {
                mGroups[white][bits] = GroupOf(white != 0, bits);
            }
        }
    }
    const Entry& Find(bool white, std::uint32_t peek) const { return mEntries[white][peek]; }
    // Black's then white's, indexed by GroupIndex().
    const Group* Groups() const { return mGroups[0]; }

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
        const std::uint32_t prefix = CodeValue(bits);
        const int free = kXOBBmpHuffmanLongestCode - length;
        for (std::uint32_t rest = 0; rest < (1u << free); ++rest) {
            mEntries[white][prefix << free | rest] = {run, static_cast<std::uint8_t>(length), kind};
        }
    }

    // The codes read one at a time from `bits`, a code taken when it lies
    // whole in them: the bits past them, read as 0, are none of its own.
    Group GroupOf(bool white, std::uint32_t bits) const {
        Group group{};
        const std::uint32_t top = bits << (32 - kGroupBits);  // first bit the highest
        while (group.mCodes < kGroupMaxCodes) {
            const Entry& entry =
                Find(white, (top << group.mBits) >> (32 - kXOBBmpHuffmanLongestCode));
            if (entry.mKind != CodeKind::kTerminating || entry.mRun == 0 ||
                group.mBits + entry.mLength > kGroupBits) {
                break;
            }
            if (group.mCodes == 0) {
                group.mFirstRun = entry.mRun;
                group.mFirstBits = entry.mLength;
            }
            if (group.mCodes == 1) group.mSecondRun = entry.mRun;
            group.mPixels += entry.mRun;
            group.mBits += entry.mLength;
            ++group.mCodes;
            white = !white;
        }
        return group;
    }

    Entry mEntries[2][kPeekValues];
    Group mGroups[2][kGroupValues];
};

const CodeTables& TheCodeTables() {
    static const CodeTables tables;
    return tables;
}

std::uint64_t ReadBigEndian64(const unsigned char* bytes) {
    return std::uint64_t{XOBReadBigEndian32(bytes)} << 32 | XOBReadBigEndian32(bytes + 4);
}

// The bits of the pixel data, first bit the high one of the first byte; bits
// past the end read as 0, and Within() tells whether a code reached them. The
// next bits wait in a 64-bit window, refilled eight bytes at a time, so that
// a code or a group costs a shift and a table look-up.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t count)
        : mBytes(bytes), mCount(count), mBits(std::uint64_t(count) * 8) {
        Refill();
    }

    std::uint32_t Peek() const {
        return static_cast<std::uint32_t>(mWindow >> (64 - kXOBBmpHuffmanLongestCode));
    }
    std::uint32_t PeekGroup() const {
        return static_cast<std::uint32_t>(mWindow >> (64 - kGroupBits));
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
    // `bits` up to kWindowBits, which the window always holds.
    void Skip(int bits) {
        mWindow <<= bits;
        mWindowBits -= bits;
        if (mWindowBits < kWindowBits) Refill();
    }
    // False once a code has taken bits past the end.
    bool Within() const { return Position() <= mBits; }
    bool AtEnd() const { return Position() >= mBits; }
    // Whether eight bytes of the data follow the window's: then RefillAhead()
    // may read them, and every bit of the window is one of the data's.
    bool Ahead() const { return mNext + 8 <= mCount; }
    // Refill() when Ahead(), without a branch.
    void RefillAhead() {
        mWindow |= ReadBigEndian64(mBytes + mNext) >> mWindowBits;
        mNext += static_cast<std::size_t>((63 - mWindowBits) / 8);
        mWindowBits |= 56;
    }
    // Tops the window up to at least 56 bits, zeros past the end: what
    // Peek() and Skip() need after Drop()s.
    void Refill() {
        if (Ahead()) {
            RefillAhead();
            return;
        }
        while (mWindowBits <= 56) {
            const std::uint64_t byte = mNext < mCount ? mBytes[mNext] : 0;
            mWindow |= byte << (56 - mWindowBits);
            ++mNext;
            mWindowBits += 8;
        }
    }
    // `bits` up to those in the window, leaving the refill to the caller.
    void Drop(int bits) {
        mWindow <<= bits;
        mWindowBits -= bits;
    }
    // The bits the window holds, for a caller that refills it itself.
    int Held() const { return mWindowBits; }
    // Drops an end of line that the window begins with, no fill bits before
    // it: one compare. The window must hold kEndOfLineBits.
    bool DropEndOfLine() {
        if (mWindow >> (64 - kEndOfLineBits) != kEndOfLine) return false;
        Drop(kEndOfLineBits);
        return true;
    }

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
    const unsigned char* mBytes;
    std::size_t mCount;
    std::uint64_t mBits;
    std::size_t mNext = 0;      // the byte after those in the window
    std::uint64_t mWindow = 0;  // the next bits, first bit the highest
    int mWindowBits = 0;
};

// Where the decoding stands: the row, the pixel in it, the colour of the
// next run. A value, so that a loop may keep a copy in registers.
struct Cursor {
    explicit Cursor(const XOBBmpRowMap& rows)
        : mStep(rows.Step()),
          mWidth(rows.Width()),
          mHeight(rows.Height()),
          mRow(rows.Height() > 0 ? rows(0) : nullptr),
          mMaxCodes(rows.Width() + kMaxCodesBeyondWidth) {}

    void EndRow() {
        mX = 0;
        if (++mY < mHeight) mRow += mStep;
        mWhite = true;
        mRowStarted = false;
        mCodes = 0;
    }

    std::ptrdiff_t mStep;  // from a row to the next
    std::int64_t mWidth;
    std::int64_t mHeight;
    unsigned char* mRow;  // row mY's pixels
    std::int64_t mX = 0;
    std::int64_t mY = 0;
    bool mWhite = true;
    bool mRowStarted = false;      // a code of this row has been read
    bool mAfterEndOfLine = false;  // and the last code was an end of line
    bool mEnded = false;           // by two ends of line in a row
    std::int64_t mCodes = 0;       // the runs' codes this row has read
    // Every run but a first white one of 0 paints a pixel at least, with no
    // more codes than pixels: codes past that paint nothing, and would cost
    // time without end.
    std::int64_t mMaxCodes;
};

// Paints `count` pixels of `colour` from `out` on; returns the end.
inline unsigned char* Paint(unsigned char* out, std::uint32_t colour, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i, out += 4) std::memcpy(out, &colour, 4);
    return out;
}

// Paints a run of a group or a row of one, 1 to kGroupMaxPixels pixels,
// from `out` on; returns the end. A run of a pixel costs one store.
inline unsigned char* PaintRun(unsigned char* out, std::uint32_t colour, std::uint32_t count) {
    std::memcpy(out, &colour, 4);
    return Paint(out + 4, colour, std::int64_t{count} - 1);
}

// Paints the runs of `group` from `out` on, the first in `colours[white]`,
// the colours taking turns; returns the end. Written out for the three runs
// a group holds at most, so that a group of one run costs one run.
inline unsigned char* PaintGroup(unsigned char* out, const Group group,
                                 const std::uint32_t* colours, unsigned white) {
    static_assert(kGroupMaxCodes == 3, "a group holds three runs at most");
    unsigned char* const end = out + group.mPixels * 4;
    out = PaintRun(out, colours[white], group.mFirstRun);
    if (group.mSecondRun != 0) out = PaintRun(out, colours[white ^ 1], group.mSecondRun);
    if (out != end) PaintRun(out, colours[white], static_cast<std::uint32_t>(end - out) / 4);
    return end;
}

// The index in CodeTables::Groups() of the group the next kGroupBits bits
// hold, from a run of white (1) or black (0) on.
inline std::uint32_t GroupIndex(unsigned white, std::uint32_t bits) {
    return white << kGroupBits | bits;
}

// The next codes a group at a time, while each group ends within its row
// and its codes within the row's, and the data holds eight bytes past the
// window; true when it took any. Each run of a group paints a pixel or more,
// so that only the last can end the row, and the group lies in the data: it
// does what its codes read one at a time would. A group has no more codes
// than pixels, so that one that ends by `room` has its codes within the
// row's too. A row the groups fill goes on to the next, after an end of line
// with no fill bits when the window begins with one, so that a row of a few
// groups costs no calls of its own; rows narrow enough for one group are
// left to TakeWholeRows(). The reader and the cursor are copied in
// and out, so that the loop keeps them in registers; a refill serves several
// groups.
bool TakeGroups(const CodeTables& tables, BitReader& reader, Cursor& cursor,
                const std::uint32_t* colours) {
    if (!reader.Ahead()) return false;
    BitReader bits = reader;
    Cursor at = cursor;
    const Group* const groups = tables.Groups();
    const std::uint32_t colourOf[2] = {colours[1], colours[0]};  // black's, white's
    unsigned white = at.mWhite ? 1 : 0;
    const std::ptrdiff_t rowBytes = at.mWidth * 4;
    unsigned char* out = at.mRow + at.mX * 4;
    unsigned char* room = out + std::min(at.mWidth - at.mX, at.mMaxCodes - at.mCodes) * 4;
    bool took = false;
    bool afterEndOfLine = false;  // after the last row the groups ended
    for (;;) {
        if (bits.Held() < kGroupBits + kEndOfLineBits) {
            if (!bits.Ahead()) break;
            bits.RefillAhead();
        }
        const Group group = groups[GroupIndex(white, bits.PeekGroup())];
        if (group.mCodes == 0 || std::ptrdiff_t{group.mPixels} * 4 > room - out) break;
        bits.Drop(group.mBits);
        took = true;
        at.mCodes += group.mCodes;
        out = PaintGroup(out, group, colourOf, white);
        white ^= group.mCodes & 1;
        if (out != room) continue;
        if (out != at.mRow + rowBytes) break;  // the row's codes are all taken
        at.EndRow();
        white = 1;
        out = at.mRow;
        if (at.mY == at.mHeight) break;
        afterEndOfLine = bits.DropEndOfLine();
        if (at.mWidth <= kGroupMaxPixels) break;  // for TakeWholeRows()
        room = out + rowBytes;                    // a row's codes outnumber its pixels
    }
    if (!took) return false;
    bits.Refill();
    reader = bits;
    at.mX = (out - at.mRow) / 4;
    at.mWhite = white != 0;
    at.mRowStarted = at.mCodes > 0;  // ends of line count no codes
    at.mAfterEndOfLine = !at.mRowStarted && afterEndOfLine;
    cursor = at;
    return true;
}

// Rows that one group fills, or the first code of one, each after an end of
// line with no fill bits or none, from the start of a row on, while the
// data holds eight bytes past the window; true when it took any. The rows of
// a narrow image cost a look-up, a compare and their pixels' stores. What
// TakeGroups() and TakeCode() do with such rows, with less to keep: a row's
// first run is white, the group's codes (no more than its pixels) are within
// the row's, a width of 1 or more leaves out the groups of no codes, and the
// cursor moves on by whole rows.
bool TakeWholeRows(const CodeTables& tables, BitReader& reader, Cursor& at,
                   const std::uint32_t* colours) {
    if (at.mX != 0 || at.mCodes != 0 || at.mWidth > kGroupMaxPixels || !reader.Ahead()) {
        return false;
    }
    BitReader bits = reader;
    const Group* const groups = tables.Groups() + GroupIndex(1, 0);
    const std::int64_t rowsLeft = at.mHeight - at.mY;
    unsigned char* row = at.mRow;
    std::int64_t rows = 0;
    bool afterEndOfLine = at.mAfterEndOfLine;  // after the last row taken
    for (;;) {
        if (bits.Held() < kGroupBits + kEndOfLineBits) {
            if (!bits.Ahead()) break;
            bits.RefillAhead();
        }
        // The row is the group, or its first code when the next row's codes
        // follow it with no end of line: the group read them as the row's.
        const Group group = groups[bits.PeekGroup()];
        const bool whole = group.mPixels == at.mWidth;
        if (!whole && group.mFirstRun != at.mWidth) break;
        bits.Drop(static_cast<int>(whole ? group.mBits : group.mFirstBits));
        // The row white, then the black run over it: the group's runs are
        // white, black and white.
        PaintRun(row, colours[0], static_cast<std::uint32_t>(at.mWidth));
        if (whole && group.mSecondRun != 0) {
            PaintRun(row + group.mFirstRun * 4, colours[1], group.mSecondRun);
        }
        if (++rows == rowsLeft) break;
        row += at.mStep;
        afterEndOfLine = bits.DropEndOfLine();
    }
    if (rows == 0) return false;
    bits.Refill();
    reader = bits;
    at.mY += rows;
    at.mRow = row;
    at.mAfterEndOfLine = afterEndOfLine;
    return true;
}

XOBImageLoadError EndsEarly() {
    return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP Huffman 1D data ends before the last row");
}

// The next code alone: any code, fill bits and ends of line.
XOBImageLoadError TakeCode(const CodeTables& tables, BitReader& bits, Cursor& at,
                           const std::uint32_t* colours) {
    // Past the end the bits read as 0: fill bits, which find the end.
    const std::uint32_t peek = bits.Peek();
    Entry entry;
    if (peek == 0) {  // fill bits (no code has 13 zeros), then an end of line
        bits.SkipZeros();
        if (bits.AtEnd()) return EndsEarly();
        bits.Skip(1);
        entry.mKind = CodeKind::kEndOfLine;
    } else {
        entry = tables.Find(at.mWhite, peek);
        if (entry.mKind == CodeKind::kNone) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "BMP Huffman 1D data holds no valid %s code in row %lld",
                               at.mWhite ? "white" : "black", static_cast<long long>(at.mY));
        }
        bits.Skip(entry.mLength);
        if (!bits.Within()) return EndsEarly();
    }

    if (entry.mKind == CodeKind::kEndOfLine) {
        if (at.mRowStarted) {
            at.EndRow();
        } else if (at.mAfterEndOfLine) {
            at.mEnded = true;  // two in a row: the end of the data
        }
        at.mAfterEndOfLine = true;
        return XOBImageLoadError::kNone;
    }
    at.mAfterEndOfLine = false;
    at.mRowStarted = true;
    if (++at.mCodes > at.mMaxCodes) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP Huffman 1D row %lld holds more codes than its %lld pixels take",
                           static_cast<long long>(at.mY), static_cast<long long>(at.mWidth));
    }
    const std::int64_t painted = std::min<std::int64_t>(entry.mRun, at.mWidth - at.mX);
    Paint(at.mRow + at.mX * 4, colours[at.mWhite ? 0 : 1], painted);
    at.mX += painted;
    if (entry.mKind == CodeKind::kTerminating) {
        at.mWhite = !at.mWhite;
        if (at.mX == at.mWidth) at.EndRow();
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

XOBImageLoadError XOBDecodeBmpHuffman(const unsigned char* data, std::size_t size,
                                      const XOBBmpLayout& layout, const XOBBmpRowMap& rows) {
    const CodeTables& tables = TheCodeTables();
    XOBBmpPalette palette;
    XOBReadBmpPalette(data, layout, palette);
    std::uint32_t colours[2];  // white's, black's
    std::memcpy(&colours[0], palette.mColours[0], 4);
    std::memcpy(&colours[1], palette.mColours[1], 4);
    BitReader bits(data + layout.mPixelOffset, size - layout.mPixelOffset);
    Cursor at(rows);
    while (!at.mEnded && at.mY < rows.Height()) {
        if (TakeWholeRows(tables, bits, at, colours) || TakeGroups(tables, bits, at, colours)) {
            continue;
        }
        const XOBImageLoadError error = TakeCode(tables, bits, at, colours);
        if (error != XOBImageLoadError::kNone) return error;
    }
    return XOBImageLoadError::kNone;
}
