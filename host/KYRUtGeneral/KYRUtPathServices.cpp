#include "KYRUtPathServices.h"

#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    const char* value = XOBGetOfficialVariable(kGraphicPathVariable);
    if (!value) return;
    XOBForEachListEntry(value, [&folders](std::string_view folder) {
        folders.Append(XOBUnicodeString(folder.data(), folder.size()));
        return false;
    });
}
