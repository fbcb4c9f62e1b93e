#include "KYRUtPathServices.h"

#include <mutex>
#include <string>

#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    const char* value = XOBGetOfficialVariable(kGraphicPathVariable);
    if (!value) return;
    // The folders of the value read last: a repeated lookup, as most are,
    // shares their strings instead of taking the value apart. `known` is
    // cleared first, so a list left half made is never reused. Process-wide
    // under a lock rather than per thread: a thread's objects with destructors
    // would keep this library mapped after its host unloads it.
    static std::mutex mutex;
    static bool known = false;
    static std::string knownValue;
    static XOBListValXOBUnicodeString knownFolders;
    const std::lock_guard<std::mutex> lock(mutex);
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
