#include "XOBUnicodeString.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

XOBUnicodeString::Rep XOBUnicodeString::sEmptyRep = {0, 0, 0, {'\0'}};

namespace {

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the character that starts at `bytes` (`available` > 0 of them
// left): the length of a well-formed UTF-8 sequence there, or 1 for a byte
// that starts none (a stray continuation, an overlong form, a surrogate, a
// value past U+10FFFF, a sequence cut short), as a decoder that puts U+FFFD
// for each such byte sees it. So a text of n bytes has 1 to n characters.
std::size_t CharBytes(const char* bytes, std::size_t available) {
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = text[0];
    if (lead < 0x80) return 1;
    // The range of the second byte depends on the first; the others are any
    // continuation byte.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
        return 1;
    }
    if (available < length || text[1] < low || text[1] > high) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuationByte(text[i])) return 1;
    }
    return length;
}

int CountChars(const char* bytes, std::size_t count) {
    int chars = 0;
    for (std::size_t i = 0; i < count; i += CharBytes(bytes + i, count - i)) ++chars;
    return chars;
}

// Byte offset at which character `index` starts (the size for one past the
// last character), or size + 1 when the text is shorter.
std::size_t ByteOffsetOfChar(const char* bytes, std::size_t size, int index) {
    std::size_t offset = 0;
    for (int seen = 0; seen < index; ++seen) {
        if (offset == size) return size + 1;
        offset += CharBytes(bytes + offset, size - offset);
    }
    return offset;
}

// Whether the characters from `from` (where one starts) end exactly at `end`.
bool EndsAtCharBoundary(const char* bytes, std::size_t size, std::size_t from, std::size_t end) {
    while (from < end) from += CharBytes(bytes + from, size - from);
    return from == end;
}

// True when `format` holds exactly one unsigned conversion and nothing that
// would make printf read a second argument. Widths and precisions are capped
// at three digits so the output stays small.
bool IsSingleUnsignedFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        while (*p == '-' || *p == '0' || *p == '+' || *p == ' ') ++p;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p) {
            if (++digits > 3) return false;
        }
        if (*p == '.') {
            for (int digits = 0; *++p >= '0' && *p <= '9';) {
                if (++digits > 3) return false;
            }
        }
        if (*p != 'u' || ++conversions > 1) return false;
    }
    return conversions == 1;
}

}  // namespace

XOBUnicodeString::Rep* XOBUnicodeString::NewRep(std::size_t capacity) {
    auto* rep = static_cast<Rep*>(::operator new(offsetof(Rep, mData) + capacity + 1));
    rep->mRefs = 1;
    rep->mSize = 0;
    rep->mCapacity = capacity;
    rep->mData[0] = '\0';
    return rep;
}

XOBUnicodeString::Rep* XOBUnicodeString::NewRep(const char* bytes, std::size_t count) {
    if (count == 0) return &sEmptyRep;
    Rep* rep = NewRep(count);
    std::memcpy(rep->mData, bytes, count);
    rep->mData[count] = '\0';
    rep->mSize = count;
    return rep;
}

void XOBUnicodeString::Retain(Rep* rep) noexcept {
    if (rep != &sEmptyRep) __atomic_fetch_add(&rep->mRefs, 1u, __ATOMIC_RELAXED);
}

void XOBUnicodeString::Drop(Rep* rep) noexcept {
    if (rep != &sEmptyRep && __atomic_sub_fetch(&rep->mRefs, 1u, __ATOMIC_ACQ_REL) == 0) {
        ::operator delete(rep);
    }
}

XOBUnicodeString::XOBUnicodeString() noexcept : mRep(&sEmptyRep) {}

XOBUnicodeString::XOBUnicodeString(const char* text)
    : mRep(text ? NewRep(text, std::strlen(text)) : &sEmptyRep) {}

XOBUnicodeString::XOBUnicodeString(const char* text, std::size_t byteCount)
    : mRep(text ? NewRep(text, byteCount) : &sEmptyRep) {}

XOBUnicodeString::XOBUnicodeString(const XOBUnicodeString& other) noexcept : mRep(other.mRep) {
    Retain(mRep);
}

XOBUnicodeString::XOBUnicodeString(XOBUnicodeString&& other) noexcept : mRep(other.mRep) {
    other.mRep = &sEmptyRep;
}

XOBUnicodeString::~XOBUnicodeString() { Drop(mRep); }

// Retains before it drops, so assigning a string to itself is safe.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): see above
XOBUnicodeString& XOBUnicodeString::operator=(const XOBUnicodeString& other) noexcept {
    Retain(other.mRep);
    Drop(mRep);
    mRep = other.mRep;
    return *this;
}

XOBUnicodeString& XOBUnicodeString::operator=(XOBUnicodeString&& other) noexcept {
    std::swap(mRep, other.mRep);
    return *this;
}

XOBUnicodeString& XOBUnicodeString::operator=(const char* text) {
    // Build first: `text` may point into this string's own buffer.
    Rep* replacement = text ? NewRep(text, std::strlen(text)) : &sEmptyRep;
    Drop(mRep);
    mRep = replacement;
    return *this;
}

int XOBUnicodeString::CompareWith(const char* text) const noexcept {
    if (!text) text = "";
    const std::size_t textSize = std::strlen(text);
    const std::size_t size = mRep->mSize;
    const int order = std::memcmp(mRep->mData, text, size < textSize ? size : textSize);
    if (order != 0) return order;
    return size < textSize ? -1 : size > textSize ? 1 : 0;
}

void XOBUnicodeString::AppendBytes(const char* bytes, std::size_t count) {
    if (count == 0) return;
    const std::size_t size = mRep->mSize;
    const bool ownsBuffer =
        mRep != &sEmptyRep && __atomic_load_n(&mRep->mRefs, __ATOMIC_ACQUIRE) == 1;
    if (ownsBuffer && size + count <= mRep->mCapacity) {
        std::memmove(mRep->mData + size, bytes, count);  // `bytes` may lie in this buffer
        mRep->mSize = size + count;
        mRep->mData[mRep->mSize] = '\0';
        return;
    }
    const std::size_t capacity = size + count < 2 * size ? 2 * size : size + count;
    Rep* grown = NewRep(capacity);
    std::memcpy(grown->mData, mRep->mData, size);
    std::memcpy(grown->mData + size, bytes, count);
    grown->mSize = size + count;
    grown->mData[grown->mSize] = '\0';
    Drop(mRep);
    mRep = grown;
}

XOBUnicodeString XOBUnicodeString::operator+(const XOBUnicodeString& other) const {
    XOBUnicodeString result(NewRep(mRep->mSize + other.mRep->mSize));
    result.AppendBytes(mRep->mData, mRep->mSize);
    result.AppendBytes(other.mRep->mData, other.mRep->mSize);
    return result;
}

XOBUnicodeString XOBUnicodeString::operator+(const char* text) const {
    const std::size_t count = text ? std::strlen(text) : 0;
    XOBUnicodeString result(NewRep(mRep->mSize + count));
    result.AppendBytes(mRep->mData, mRep->mSize);
    result.AppendBytes(text, count);
    return result;
}

XOBUnicodeString& XOBUnicodeString::operator+=(const XOBUnicodeString& other) {
    if (mRep->mSize == 0) return *this = other;
    const XOBUnicodeString keep(other);  // `other` may be this very string
    AppendBytes(keep.mRep->mData, keep.mRep->mSize);
    return *this;
}

XOBUnicodeString& XOBUnicodeString::operator+=(const char* text) {
    if (text) AppendBytes(text, std::strlen(text));
    return *this;
}

int XOBUnicodeString::GetLengthInChar() const noexcept {
    return CountChars(mRep->mData, mRep->mSize);
}

// Only whole characters match: bytes that equal `what` but begin or end inside
// a character of this text are no occurrence of it.
int XOBUnicodeString::FindPosition(const XOBUnicodeString& what, int start) const noexcept {
    if (start < 0) return -1;
    const char* const data = mRep->mData;
    const std::size_t size = mRep->mSize;
    const std::size_t needle = what.mRep->mSize;
    std::size_t offset = ByteOffsetOfChar(data, size, start);
    if (offset > size) return -1;
    int position = start;
    for (;;) {
        const void* hit = memmem(data + offset, size - offset, what.mRep->mData, needle);
        if (!hit) return -1;
        const std::size_t hitOffset =
            static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        while (offset < hitOffset) {
            offset += CharBytes(data + offset, size - offset);
            ++position;
        }
        if (offset == hitOffset) {
            if (EndsAtCharBoundary(data, size, offset, offset + needle)) return position;
            offset += CharBytes(data + offset, size - offset);  // look on from the next one
            ++position;
        }
    }
}

void XOBUnicodeString::ReplaceAll(const XOBUnicodeString& what,
                                  const XOBUnicodeString& replacement) {
    const std::size_t needle = what.mRep->mSize;
    if (needle == 0) return;
    const char* from = mRep->mData;
    const char* const end = from + mRep->mSize;
    const auto next = [&] {
        return static_cast<const char*>(memmem(from, end - from, what.mRep->mData, needle));
    };
    const char* hit = next();
    if (!hit) return;

    // `what` or `replacement` may share this string's buffer, which stays
    // alive in `*this` until the result is assigned.
    XOBUnicodeString result(NewRep(mRep->mSize + replacement.mRep->mSize));
    for (; hit; hit = next()) {
        result.AppendBytes(from, hit - from);
        result.AppendBytes(replacement.mRep->mData, replacement.mRep->mSize);
        from = hit + needle;
    }
    result.AppendBytes(from, end - from);
    *this = std::move(result);
}

int XOBUnicodeString::BuildFromNum(unsigned int number, const char* format) {
    if (!format || !IsSingleUnsignedFormat(format)) return 0;
    // Generated names use the bare conversion: their digits come without printf.
    if (std::strcmp(format, "%u") == 0) {
        char digits[10];  // 2^32 - 1 has ten
        char* first = digits + sizeof digits;
        do {
            *--first = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        *this = XOBUnicodeString(first, static_cast<std::size_t>(digits + sizeof digits - first));
        return 1;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int needed = std::snprintf(nullptr, 0, format, number);
    if (needed < 0) return 0;
    XOBUnicodeString result(NewRep(static_cast<std::size_t>(needed)));
    std::snprintf(result.mRep->mData, static_cast<std::size_t>(needed) + 1, format, number);
#pragma GCC diagnostic pop
    result.mRep->mSize = static_cast<std::size_t>(needed);
    *this = std::move(result);
    return 1;
}
