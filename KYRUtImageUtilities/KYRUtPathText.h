#ifndef KYRUT_PATH_TEXT_H
#define KYRUT_PATH_TEXT_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "XOBPath.h"

// Text made of pieces put end to end, NUL-terminated, for the names and paths
// a lookup builds on its way: on the stack when it fits one path buffer, as
// every text that can lie within a path does, and on the heap only when it is
// longer. The bytes are kept as given, a NUL among them included. Neither
// copied nor moved: the text may point into the object itself.
class KYRUtPathText {
public:
    KYRUtPathText(std::initializer_list<std::string_view> pieces);
    KYRUtPathText(const KYRUtPathText&) = delete;
    KYRUtPathText& operator=(const KYRUtPathText&) = delete;

    const char* Chars() const noexcept { return mText; }
    std::size_t Size() const noexcept { return mSize; }

private:
    char mShort[XOB_MAX_PATH];
    std::string mLong;
    const char* mText;
    std::size_t mSize;
};

#endif
