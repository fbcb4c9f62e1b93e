/*
 * Reads and writes list entries by position: both operators check the position against Size()
 * before they subtract 1 to get the vector's index.
 */
#include "XOBListValXOBUnicodeString.h"

#include "XOBError.h"
#include "XOBResult.h"

const XOBUnicodeString& XOBListValXOBUnicodeString::operator[](int position) const {
    if (position < 1 || position > Size()) XOB_THROW_ERROR(XOB_E_BOUNDS);
    return mItems[static_cast<std::size_t>(position - 1)];
}

XOBUnicodeString& XOBListValXOBUnicodeString::operator[](int position) {
    if (position < 1 || position > Size()) XOB_THROW_ERROR(XOB_E_BOUNDS);
    return mItems[static_cast<std::size_t>(position - 1)];
}
