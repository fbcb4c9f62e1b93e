#include "GraphicPath.h"

#include <cstdlib>

#include "KYRUtPathServices.h"
#include "UsageError.h"

namespace kyrut_image {

void UseGraphicPath(const CommandLine& line, bool required) {
    if (const std::string* value = line.Value(kGraphicPathOption.name)) {
        if (value->empty()) throw UsageError("--graphic-path needs at least one folder");
        // The library reads the variable at every lookup: setting it for this
        // process is all it takes.
        setenv(KYRUtPathServices::kGraphicPathVariable, value->c_str(), 1);
        return;
    }
    const char* inherited = std::getenv(KYRUtPathServices::kGraphicPathVariable);
    if (required && (!inherited || !*inherited)) {
        throw UsageError(std::string(KYRUtPathServices::kGraphicPathVariable) +
                         " is not set: pass --graphic-path \"FOLDER;FOLDER...\" or set it");
    }
}

}  // namespace kyrut_image
