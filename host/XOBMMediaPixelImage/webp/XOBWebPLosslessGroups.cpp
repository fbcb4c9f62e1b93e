#include "XOBWebPLosslessGroups.h"

#include <cstring>

namespace {

constexpr int kLiteralCodes = 256;
constexpr int kLengthCodes = 24;
constexpr int kDistanceCodes = 40;
constexpr int kMaxCacheBits = 11;
constexpr int kMaxAlphabet = kLiteralCodes + kLengthCodes + (1 << kMaxCacheBits);
constexpr int kMaxCodeLength = 15;
// Past this many groups, or the pixels of the image (narrowed by a colour
// index), libwebp keeps only the groups the entropy image names. Later
// versions keep only those past the entropy image's pixels too, which this
// bound does not count on.
constexpr std::uint32_t kMostGroupsKeptWhole = 1000;

// Bits first to last from the low bit of each byte up. Past the end it gives
// zeros and remembers that it ran out.
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t size) noexcept : mData(data), mSize(size) {}

    int Bit() noexcept {
        if (mPosition >> 3 >= mSize) {
            mEnded = true;
            return 0;
        }
        const int bit = (mData[mPosition >> 3] >> (mPosition & 7)) & 1;
        ++mPosition;
        return bit;
    }
    std::uint32_t Read(int count) noexcept {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint32_t(Bit()) << i;
        return value;
    }
    bool Ended() const noexcept { return mEnded; }

private:
    const unsigned char* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
    bool mEnded = false;
};

// A canonical prefix code, decoded a bit at a time; a code of one symbol
// takes no bits, as in libwebp.
struct PrefixCode {
    int mCount[kMaxCodeLength + 1] = {};
    std::uint16_t mSymbols[kMaxAlphabet] = {};
    int mSingle = -1;
};

// False for no symbol, or lengths that do not fill the code space exactly,
// which libwebp refuses as well.
bool Build(const std::uint8_t* lengths, int alphabet, PrefixCode& code) noexcept {
    std::memset(code.mCount, 0, sizeof code.mCount);
    code.mSingle = -1;
    int used = 0;
    for (int symbol = 0; symbol < alphabet; ++symbol) {
        if (lengths[symbol] == 0) continue;
        ++code.mCount[lengths[symbol]];
        code.mSingle = used++ == 0 ? symbol : -1;
    }
    if (used == 0) return false;
    if (used == 1) return true;
    int left = 1;
    int offsets[kMaxCodeLength + 2] = {};
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        left = left * 2 - code.mCount[length];
        if (left < 0) return false;
        offsets[length + 1] = offsets[length] + code.mCount[length];
    }
    if (left != 0) return false;
    for (int symbol = 0; symbol < alphabet; ++symbol) {
        if (lengths[symbol] != 0) code.mSymbols[offsets[lengths[symbol]]++] = std::uint16_t(symbol);
    }
    return true;
}

int Decode(BitReader& bits, const PrefixCode& code) noexcept {
    if (code.mSingle >= 0) return code.mSingle;
    int value = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        value |= bits.Bit();
        const int count = code.mCount[length];
        if (value - first < count) return code.mSymbols[index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

// The code lengths of a code-length-coded prefix code, into `lengths`.
bool ReadCodeLengths(BitReader& bits, int alphabet, std::uint8_t* lengths) noexcept {
    static const int kOrder[19] = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                   7,  8,  9, 10, 11, 12, 13, 14, 15};
    std::uint8_t lengthLengths[19] = {};
    const int count = static_cast<int>(bits.Read(4)) + 4;
    for (int i = 0; i < count; ++i) lengthLengths[kOrder[i]] = std::uint8_t(bits.Read(3));
    PrefixCode lengthCode;
    if (!Build(lengthLengths, 19, lengthCode)) return false;
    int left = alphabet;
    if (bits.Read(1)) {
        left = 2 + static_cast<int>(bits.Read(2 + 2 * static_cast<int>(bits.Read(3))));
        if (left > alphabet) return false;
    }
    int previous = 8;
    for (int symbol = 0; symbol < alphabet && left-- > 0 && !bits.Ended();) {
        const int length = Decode(bits, lengthCode);
        if (length < 0) return false;
        if (length < 16) {
            lengths[symbol++] = std::uint8_t(length);
            if (length != 0) previous = length;
            continue;
        }
        static const int kExtraBits[3] = {2, 3, 7};
        static const int kRepeatOffsets[3] = {3, 3, 11};
        const int repeat =
            static_cast<int>(bits.Read(kExtraBits[length - 16])) + kRepeatOffsets[length - 16];
        if (symbol + repeat > alphabet) return false;
        std::memset(lengths + symbol, length == 16 ? previous : 0, std::size_t(repeat));
        symbol += repeat;
    }
    return true;
}

bool ReadCode(BitReader& bits, int alphabet, PrefixCode& code) noexcept {
    std::uint8_t lengths[kMaxAlphabet] = {};
    if (bits.Read(1)) {  // one or two symbols, named outright
        const bool two = bits.Read(1) != 0;
        lengths[bits.Read(bits.Read(1) ? 8 : 1)] = 1;
        if (two) lengths[bits.Read(8)] = 1;
    } else if (!ReadCodeLengths(bits, alphabet, lengths)) {
        return false;
    }
    return !bits.Ended() && Build(lengths, alphabet, code);
}

// The group indices that literal pixels of the entropy image name.
struct GroupIndices {
    std::uint8_t mSeen[65536 / 8] = {1};  // index 0: what an unfilled cache entry gives
    std::uint32_t mDistinct = 1;
    std::uint32_t mHighest = 0;

    void Add(std::uint32_t index) noexcept {
        if (mSeen[index >> 3] & (1u << (index & 7))) return;
        mSeen[index >> 3] |= std::uint8_t(1u << (index & 7));
        ++mDistinct;
        if (index > mHighest) mHighest = index;
    }
};

// A length or distance from its prefix symbol and extra bits.
std::uint32_t PrefixValue(BitReader& bits, int symbol) noexcept {
    if (symbol < 4) return std::uint32_t(symbol) + 1;
    const int extra = (symbol - 2) >> 1;
    const std::uint32_t offset = std::uint32_t(2 + (symbol & 1)) << extra;
    return offset + bits.Read(extra) + 1;
}

std::uint32_t SubSample(std::uint32_t size, int bits) noexcept {
    return (size + (1u << bits) - 1) >> bits;
}

// A colour cache of 1 to 11 bits, or none (0).
bool ReadCacheBits(BitReader& bits, int& cacheBits) noexcept {
    cacheBits = 0;
    if (bits.Read(1)) {
        cacheBits = static_cast<int>(bits.Read(4));
        if (cacheBits < 1 || cacheBits > kMaxCacheBits) return false;
    }
    return !bits.Ended();
}

// A sub-image of one prefix-code group: its colour cache, five codes and
// `pixels` pixels, decoded as far as telling them apart, the literals' group
// indices given to `indices` when it is not null.
bool ReadSubImage(BitReader& bits, std::uint64_t pixels, GroupIndices* indices) noexcept {
    int cacheBits = 0;
    if (!ReadCacheBits(bits, cacheBits)) return false;
    const int greenAlphabet = kLiteralCodes + kLengthCodes + (cacheBits ? 1 << cacheBits : 0);
    const int alphabets[5] = {greenAlphabet, kLiteralCodes, kLiteralCodes, kLiteralCodes,
                              kDistanceCodes};
    PrefixCode codes[5];  // 24 KiB of stack, not recursed into
    for (int i = 0; i < 5; ++i) {
        if (!ReadCode(bits, alphabets[i], codes[i])) return false;
    }
    for (std::uint64_t at = 0; at < pixels;) {
        const int green = Decode(bits, codes[0]);
        if (green < 0) return false;
        if (green < kLiteralCodes) {
            const int red = Decode(bits, codes[1]);
            if (red < 0 || Decode(bits, codes[2]) < 0 || Decode(bits, codes[3]) < 0) return false;
            if (indices) indices->Add(std::uint32_t(red) << 8 | std::uint32_t(green));
            ++at;
        } else if (green < kLiteralCodes + kLengthCodes) {
            const std::uint32_t length = PrefixValue(bits, green - kLiteralCodes);
            const int distance = Decode(bits, codes[4]);
            if (distance < 0 || length > pixels - at) return false;
            PrefixValue(bits, distance);
            at += length;
        } else {
            ++at;  // a colour-cache pixel
        }
        if (bits.Ended()) return false;
    }
    return true;
}

// The transforms before the main image, each at most once; a colour-indexing
// transform narrows the image that follows it.
bool SkipTransforms(BitReader& bits, std::uint32_t& width, std::uint32_t height) noexcept {
    bool seen[4] = {};
    while (bits.Read(1)) {
        const int type = static_cast<int>(bits.Read(2));
        if (seen[type]) return false;
        seen[type] = true;
        if (type == 0 || type == 1) {  // predictor, cross colour
            const int sizeBits = static_cast<int>(bits.Read(3)) + 2;
            const std::uint64_t pixels =
                std::uint64_t(SubSample(width, sizeBits)) * SubSample(height, sizeBits);
            if (!ReadSubImage(bits, pixels, nullptr)) return false;
        } else if (type == 3) {  // colour indexing
            const std::uint32_t colours = bits.Read(8) + 1;
            if (!ReadSubImage(bits, colours, nullptr)) return false;
            width = SubSample(width, colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3);
        }
        if (bits.Ended()) return false;
    }
    return true;
}

}  // namespace

bool XOBCountWebPLosslessGroups(const unsigned char* data, std::size_t size, int width, int height,
                                XOBWebPLosslessGroups& groups) noexcept {
    BitReader bits(data, size);
    auto xsize = static_cast<std::uint32_t>(width);
    const auto ysize = static_cast<std::uint32_t>(height);
    if (!SkipTransforms(bits, xsize, ysize)) return false;
    if (!ReadCacheBits(bits, groups.mCacheBits)) return false;
    if (!bits.Read(1)) {
        groups.mGroups = 1;
        return !bits.Ended();
    }
    const int precision = static_cast<int>(bits.Read(3)) + 2;
    const std::uint64_t pixels =
        std::uint64_t(SubSample(xsize, precision)) * SubSample(ysize, precision);
    GroupIndices indices;
    if (!ReadSubImage(bits, pixels, &indices)) return false;
    groups.mNamed = indices.mHighest + 1;
    const std::uint64_t imagePixels = std::uint64_t(xsize) * ysize;
    groups.mGroups = groups.mNamed > kMostGroupsKeptWhole || groups.mNamed > imagePixels
                         ? indices.mDistinct
                         : groups.mNamed;
    return true;
}
