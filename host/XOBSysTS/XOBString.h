#ifndef XOB_STRING_H
#define XOB_STRING_H

#include <string>

/// A narrow, byte-for-byte copy of a character string; it carries file paths to
/// the host's file readers. A string made from null is empty.
class XOBString {
public:
    explicit XOBString(const char* text) : mText(text ? text : "") {}
    ~XOBString() = default;

    const char* GetCharPtr() const noexcept { return mText.c_str(); }

private:
    std::string mText;
};

#endif
