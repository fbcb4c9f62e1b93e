#include "KYRUtPathServices.h"

#include <string>

#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"
#include "XOBProcessState.h"

namespace {

// The folders of the value read last: a repeated lookup, as most are, shares
// their strings instead of taking the value apart. `complete` is cleared first,
// so a list left half made is never reused. Process-wide (XOBProcessState.h).
struct KnownFolders {
    bool complete = false;
    std::string value;
    XOBListValXOBUnicodeString folders;
};

}  // namespace

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    const char* value = XOBGetOfficialVariable(kGraphicPathVariable);
    if (!value) return;
    static XOBProcessState<KnownFolders> state;
    const XOBLockedState<KnownFolders> known = state.Lock();
    if (!known->complete || known->value != value) {
        known->complete = false;
        known->folders.RemoveAll();
        XOBForEachListEntry(value, [&known](std::string_view folder) {
            known->folders.Append(XOBUnicodeString(folder.data(), folder.size()));
            return false;
        });
        known->value.assign(value);
        known->complete = true;
    }
    for (const XOBUnicodeString& folder : known->folders) folders.Append(folder);
}
