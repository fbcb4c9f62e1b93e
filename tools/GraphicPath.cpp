#include "GraphicPath.h"

#include <cstdlib>

#include "UsageError.h"

namespace kyrut_image {

namespace {

constexpr const char* kVariable = "XOBGraphicPath";

}  // namespace

void UseGraphicPath(const CommandLine& line, bool required) {
    if (const std::string* value = line.Value(kGraphicPathOption.name)) {
        if (value->empty()) throw UsageError("--graphic-path needs at least one folder");
        // The library reads the variable at every lookup: setting it for this
        // process is all it takes.
        setenv(kVariable, value->c_str(), 1);
        return;
    }
    const char* inherited = std::getenv(kVariable);
    if (required && (!inherited || !*inherited)) {
        throw UsageError(std::string(kVariable) +
                         " is not set: pass --graphic-path \"FOLDER;FOLDER...\" or set it");
    }
}

}  // namespace kyrut_image
