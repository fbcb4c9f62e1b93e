#include "XOBEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "XOBProcessState.h"

namespace {

// A copy of each variable's value, so that the text survives later changes of
// the environment and calls for other variables, and the variable asked last,
// found again without hashing its name: callers ask for the same one over and
// over. Entries of the map never move. Process-wide (XOBProcessState.h).
struct ValueCopies {
    using Values = std::unordered_map<std::string, std::string>;
    Values values;
    Values::value_type* last = nullptr;
};

}  // namespace

const char* XOBGetOfficialVariable(const char* name) {
    if (!name) return nullptr;
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    static XOBProcessState<ValueCopies> state;
    const XOBLockedState<ValueCopies> copies = state.Lock();
    if (!copies->last || std::strcmp(copies->last->first.c_str(), name) != 0) {
        copies->last = &*copies->values.try_emplace(name).first;
    }
    // Copied again only when the value has changed, so that a text another
    // thread holds stays as it is while the variable does.
    std::string& copy = copies->last->second;
    if (std::strcmp(copy.c_str(), value) != 0) copy.assign(value);
    return copy.c_str();
}
