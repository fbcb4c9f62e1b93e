#ifndef XOB_UNICODE_STRING_H
#define XOB_UNICODE_STRING_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

#include "XOBSysTSExport.h"

/// A UTF-8 text value. Copies share one immutable buffer (copy-on-write with an
/// atomic count), so copying a string costs two atomic operations and no
/// allocation; the first change to a shared buffer makes a private one.
///
/// The character form (operator const char*, CastToCharPtr) is NUL-terminated and
/// stays valid while this string lives and is not changed. Lengths and positions
/// count characters (code points), not bytes; a byte that starts no well-formed
/// UTF-8 sequence (invalid, overlong, cut short) counts as one character, as
/// U+FFFD would stand for it, so a text that is not empty has a length above 0.
/// Never holds a null pointer: a string made from null is empty.
class XOB_SYSTS_EXPORT XOBUnicodeString {
public:
    XOBUnicodeString() noexcept;
    XOBUnicodeString(const char* text);  // NOLINT: implicit on purpose, like the literals it wraps
    XOBUnicodeString(const char* text, std::size_t byteCount);
    /// The bytes of `text`, copied: a std::string or a view of one becomes a
    /// string without a detour through its characters.
    explicit XOBUnicodeString(std::string_view text) : XOBUnicodeString(text.data(), text.size()) {}
    XOBUnicodeString(const XOBUnicodeString& other) noexcept;
    XOBUnicodeString(XOBUnicodeString&& other) noexcept;
    ~XOBUnicodeString();

    XOBUnicodeString& operator=(const XOBUnicodeString& other) noexcept;
    XOBUnicodeString& operator=(XOBUnicodeString&& other) noexcept;
    XOBUnicodeString& operator=(const char* text);

    operator const char*() const noexcept { return mRep->mData; }  // NOLINT: host convention
    const char* CastToCharPtr() const noexcept { return mRep->mData; }
    /// The text's bytes, without the terminating NUL; valid as long as the
    /// character form.
    std::string_view GetView() const noexcept { return {mRep->mData, mRep->mSize}; }

    /// Comparisons between strings, or between a string and characters on
    /// either side, compare the texts byte by byte, which orders UTF-8 by code
    /// point with a prefix first. Null characters compare as the empty text.
    friend bool operator==(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        return a.mRep == b.mRep || (a.mRep->mSize == b.mRep->mSize &&
                                    std::memcmp(a.mRep->mData, b.mRep->mData, a.mRep->mSize) == 0);
    }
    friend bool operator==(const XOBUnicodeString& a, const char* b) noexcept {
        return a.CompareWith(b) == 0;
    }
    friend bool operator==(const char* a, const XOBUnicodeString& b) noexcept { return b == a; }
    friend bool operator!=(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        return !(a == b);
    }
    friend bool operator!=(const XOBUnicodeString& a, const char* b) noexcept { return !(a == b); }
    friend bool operator!=(const char* a, const XOBUnicodeString& b) noexcept { return !(b == a); }

    /// Inline: every probe of an ordered map of strings runs it at each level.
    friend bool operator<(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        const std::size_t size = a.mRep->mSize;
        const std::size_t otherSize = b.mRep->mSize;
        const int order =
            std::memcmp(a.mRep->mData, b.mRep->mData, size < otherSize ? size : otherSize);
        return order < 0 || (order == 0 && size < otherSize);
    }
    friend bool operator<(const XOBUnicodeString& a, const char* b) noexcept {
        return a.CompareWith(b) < 0;
    }
    friend bool operator<(const char* a, const XOBUnicodeString& b) noexcept {
        return b.CompareWith(a) > 0;
    }
    friend bool operator>(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        return b < a;
    }
    friend bool operator>(const XOBUnicodeString& a, const char* b) noexcept { return b < a; }
    friend bool operator>(const char* a, const XOBUnicodeString& b) noexcept { return b < a; }
    friend bool operator<=(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        return !(b < a);
    }
    friend bool operator<=(const XOBUnicodeString& a, const char* b) noexcept { return !(b < a); }
    friend bool operator<=(const char* a, const XOBUnicodeString& b) noexcept { return !(b < a); }
    friend bool operator>=(const XOBUnicodeString& a, const XOBUnicodeString& b) noexcept {
        return !(a < b);
    }
    friend bool operator>=(const XOBUnicodeString& a, const char* b) noexcept { return !(a < b); }
    friend bool operator>=(const char* a, const XOBUnicodeString& b) noexcept { return !(a < b); }

    XOBUnicodeString operator+(const XOBUnicodeString& other) const;
    XOBUnicodeString operator+(const char* text) const;
    XOBUnicodeString& operator+=(const XOBUnicodeString& other);
    XOBUnicodeString& operator+=(const char* text);
    XOBUnicodeString& Append(const XOBUnicodeString& other) { return *this += other; }

    int GetLengthInChar() const noexcept;
    std::size_t GetLengthInBytes() const noexcept { return mRep->mSize; }
    bool IsEmpty() const noexcept { return mRep->mSize == 0; }

    /// Position (in characters, from 0) of the first occurrence of `what` at or
    /// after character `start`; -1 when there is none or `start` is out of range.
    int FindPosition(const XOBUnicodeString& what, int start) const noexcept;

    /// Replaces every non-overlapping occurrence of `what`, left to right; an
    /// empty `what` changes nothing.
    void ReplaceAll(const XOBUnicodeString& what, const XOBUnicodeString& replacement);

    /// Formats `number` with a printf-style `format` holding exactly one `%u`
    /// conversion (flags "-0+ ", width and precision allowed, "%%" escapes
    /// allowed elsewhere). Any other format gives 0 and leaves the string as it
    /// was; success gives 1.
    int BuildFromNum(unsigned int number, const char* format);

private:
    struct Rep {
        unsigned int mRefs;  // accessed atomically; the shared empty rep is never counted
        std::size_t mSize;
        std::size_t mCapacity;
        char mData[1];  // mCapacity + 1 bytes in a heap rep
    };

    explicit XOBUnicodeString(Rep* rep) noexcept : mRep(rep) {}
    /// Negative, 0 or positive as this text orders before, with or after `text`.
    int CompareWith(const char* text) const noexcept;
    static Rep* NewRep(std::size_t capacity);
    static Rep* NewRep(const char* bytes, std::size_t count);
    static void Retain(Rep* rep) noexcept;
    static void Drop(Rep* rep) noexcept;
    void AppendBytes(const char* bytes, std::size_t count);

    static Rep sEmptyRep;
    Rep* mRep;
};

/// Strings hash by their bytes, as std::string_view does: equal strings hash
/// alike, so a string keys an unordered container.
namespace std {
template <>
struct hash<XOBUnicodeString> {
    size_t operator()(const XOBUnicodeString& text) const noexcept {
        return hash<string_view>{}(text.GetView());
    }
};
}  // namespace std

#endif
