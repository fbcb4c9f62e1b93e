#include "KYRUtPathServices.h"

#include <string>

#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    const char* value = XOBGetOfficialVariable(kGraphicPathVariable);
    if (!value) return;
    // The folders of the value read last on this thread: a repeated lookup,
    // as most are, shares their strings instead of taking the value apart.
    // `known` is cleared first, so a list left half made is never reused.
    thread_local bool known = false;
    thread_local std::string knownValue;
    thread_local XOBListValXOBUnicodeString knownFolders;
    if (!known || knownValue != value) {
        known = false;
        knownFolders.RemoveAll();
        XOBForEachListEntry(value, [](std::string_view folder) {
            knownFolders.Append(XOBUnicodeString(folder.data(), folder.size()));
            return false;
        });
        knownValue.assign(value);
        known = true;
    }
    for (const XOBUnicodeString& folder : knownFolders) folders.Append(folder);
}
