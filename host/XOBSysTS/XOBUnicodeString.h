#ifndef XOB_UNICODE_STRING_H
#define XOB_UNICODE_STRING_H

#include <cstddef>
#include <cstring>

// A UTF-8 text value. Copies share one immutable buffer (copy-on-write with an
// atomic count), so copying a string costs two atomic operations and no
// allocation; the first change to a shared buffer makes a private one.
//
// The character form (operator const char*, CastToCharPtr) is NUL-terminated and
// stays valid while this string lives and is not changed. Lengths and positions
// count characters (code points), not bytes. Never holds a null pointer: a
// string made from null is empty.
class XOBUnicodeString {
public:
    XOBUnicodeString() noexcept;
    XOBUnicodeString(const char* text);  // NOLINT: implicit on purpose, like the literals it wraps
    XOBUnicodeString(const char* text, std::size_t byteCount);
    XOBUnicodeString(const XOBUnicodeString& other) noexcept;
    XOBUnicodeString(XOBUnicodeString&& other) noexcept;
    ~XOBUnicodeString();

    XOBUnicodeString& operator=(const XOBUnicodeString& other) noexcept;
    XOBUnicodeString& operator=(XOBUnicodeString&& other) noexcept;
    XOBUnicodeString& operator=(const char* text);

    operator const char*() const noexcept { return mRep->mData; }  // NOLINT: host convention
    const char* CastToCharPtr() const noexcept { return mRep->mData; }

    // Byte-wise comparison of the UTF-8 texts, which orders by code point.
    int operator==(const XOBUnicodeString& other) const noexcept;
    int operator!=(const XOBUnicodeString& other) const noexcept { return !(*this == other); }
    int operator==(const char* text) const noexcept;
    int operator!=(const char* text) const noexcept { return !(*this == text); }
    // Inline: every probe of an ordered map of strings runs it at each level.
    int operator<(const XOBUnicodeString& other) const noexcept {
        const std::size_t size = mRep->mSize;
        const std::size_t otherSize = other.mRep->mSize;
        const int order =
            std::memcmp(mRep->mData, other.mRep->mData, size < otherSize ? size : otherSize);
        return order < 0 || (order == 0 && size < otherSize);
    }

    XOBUnicodeString operator+(const XOBUnicodeString& other) const;
    XOBUnicodeString operator+(const char* text) const;
    XOBUnicodeString& operator+=(const XOBUnicodeString& other);
    XOBUnicodeString& operator+=(const char* text);
    XOBUnicodeString& Append(const XOBUnicodeString& other) { return *this += other; }

    int GetLengthInChar() const noexcept;
    std::size_t GetLengthInBytes() const noexcept { return mRep->mSize; }
    bool IsEmpty() const noexcept { return mRep->mSize == 0; }

    // Position (in characters, from 0) of the first occurrence of `what` at or
    // after character `start`; -1 when there is none or `start` is out of range.
    int FindPosition(const XOBUnicodeString& what, int start) const noexcept;

    // Replaces every non-overlapping occurrence of `what`, left to right; an
    // empty `what` changes nothing.
    void ReplaceAll(const XOBUnicodeString& what, const XOBUnicodeString& replacement);

    // Formats `number` with a printf-style `format` holding exactly one `%u`
    // conversion (flags "-0+ ", width and precision allowed, "%%" escapes
    // allowed elsewhere). Any other format gives 0 and leaves the string as it
    // was; success gives 1.
    int BuildFromNum(unsigned int number, const char* format);

private:
    struct Rep {
        unsigned int mRefs;  // accessed atomically; the shared empty rep is never counted
        std::size_t mSize;
        std::size_t mCapacity;
        char mData[1];  // mCapacity + 1 bytes in a heap rep
    };

    explicit XOBUnicodeString(Rep* rep) noexcept : mRep(rep) {}
    static Rep* NewRep(std::size_t capacity);
    static Rep* NewRep(const char* bytes, std::size_t count);
    static void Retain(Rep* rep) noexcept;
    static void Drop(Rep* rep) noexcept;
    void AppendBytes(const char* bytes, std::size_t count);

    static Rep sEmptyRep;
    Rep* mRep;
};

#endif
