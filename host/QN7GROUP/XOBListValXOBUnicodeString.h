#ifndef XOB_LIST_VAL_XOB_UNICODE_STRING_H
#define XOB_LIST_VAL_XOB_UNICODE_STRING_H

#include <vector>

#include "XOBUnicodeString.h"

// A list of strings by value, positions 1 to Size(). A position outside that
// range raises an XOBError (XOB_E_BOUNDS); nothing is ever read outside the list.
class XOBListValXOBUnicodeString {
public:
    XOBListValXOBUnicodeString() = default;
    XOBListValXOBUnicodeString(std::initializer_list<XOBUnicodeString> items) : mItems(items) {}

    int Size() const noexcept { return static_cast<int>(mItems.size()); }
    const XOBUnicodeString& operator[](int position) const;
    XOBUnicodeString& operator[](int position);

    void Append(const XOBUnicodeString& item) { mItems.push_back(item); }
    void RemoveAll() noexcept { mItems.clear(); }

private:
    std::vector<XOBUnicodeString> mItems;
};

#endif
