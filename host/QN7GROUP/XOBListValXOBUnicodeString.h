#ifndef XOB_LIST_VAL_XOB_UNICODE_STRING_H
#define XOB_LIST_VAL_XOB_UNICODE_STRING_H

#include <initializer_list>
#include <vector>

#include "QN7GROUPExport.h"
#include "XOBUnicodeString.h"

/// A list of strings by value, positions 1 to Size(). A position outside that
/// range raises an XOBError (XOB_E_BOUNDS); nothing is ever read outside the list.
/// begin() and end() walk the entries from position 1 to Size(), for range-for;
/// appending or removing invalidates them.
class QN7GROUP_EXPORT XOBListValXOBUnicodeString {
public:
    XOBListValXOBUnicodeString() = default;
    XOBListValXOBUnicodeString(std::initializer_list<XOBUnicodeString> items) : mItems(items) {}

    int Size() const noexcept { return static_cast<int>(mItems.size()); }
    const XOBUnicodeString& operator[](int position) const;
    XOBUnicodeString& operator[](int position);

    using iterator = std::vector<XOBUnicodeString>::iterator;
    using const_iterator = std::vector<XOBUnicodeString>::const_iterator;
    iterator begin() noexcept { return mItems.begin(); }
    iterator end() noexcept { return mItems.end(); }
    const_iterator begin() const noexcept { return mItems.begin(); }
    const_iterator end() const noexcept { return mItems.end(); }

    void Append(const XOBUnicodeString& item) { mItems.push_back(item); }
    void RemoveAll() noexcept { mItems.clear(); }

private:
    std::vector<XOBUnicodeString> mItems;
};

#endif
