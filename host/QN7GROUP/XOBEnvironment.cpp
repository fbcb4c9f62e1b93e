#include "XOBEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

const char* XOBGetOfficialVariable(const char* name) {
    if (!name) return nullptr;
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    // A copy per variable and thread, so the text survives later changes of
    // the environment and calls for other variables.
    using Values = std::unordered_map<std::string, std::string>;
    thread_local Values values;
    // The variable asked last, found again without hashing its name: callers
    // ask for the same one over and over. Entries of the map never move.
    thread_local Values::value_type* last = nullptr;
    if (!last || std::strcmp(last->first.c_str(), name) != 0) {
        last = &*values.try_emplace(name).first;
    }
    last->second.assign(value);
    return last->second.c_str();
}
