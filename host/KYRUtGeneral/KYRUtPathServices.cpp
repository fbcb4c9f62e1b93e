#include "KYRUtPathServices.h"

#include <cstring>

#include "XOBEnvironment.h"

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    const char* value = XOBGetOfficialVariable("XOBGraphicPath");
    if (!value) return;
    while (*value) {
        const char* end = std::strchr(value, ';');
        const std::size_t length = end ? static_cast<std::size_t>(end - value) : std::strlen(value);
        if (length > 0) folders.Append(XOBUnicodeString(value, length));
        if (!end) break;
        value = end + 1;
    }
}
