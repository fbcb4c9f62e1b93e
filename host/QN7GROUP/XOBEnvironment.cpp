#include "XOBEnvironment.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

const char* XOBGetOfficialVariable(const char* name) {
    if (!name) return nullptr;
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    // A copy per variable and thread, so the text survives later changes of
    // the environment and calls for other variables.
    thread_local std::unordered_map<std::string, std::string> values;
    std::string& stored = values[name];
    stored.assign(value);
    return stored.c_str();
}
