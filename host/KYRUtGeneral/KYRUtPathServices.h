#ifndef KYRUT_PATH_SERVICES_H
#define KYRUT_PATH_SERVICES_H

#include "KYRUtGeneralExport.h"
#include "XOBListValXOBUnicodeString.h"

/// Where the application's graphics live.
class KYRUT_GENERAL_EXPORT KYRUtPathServices {
public:
    /// The environment variable that lists the graphic folders, ";"-separated.
    static constexpr const char* kGraphicPathVariable = "XOBGraphicPath";

    /// Appends to `folders` the folders of "XOBGraphicPath", in order, empty
    /// entries skipped; nothing when the variable is unset.
    static void GetGraphicPaths(XOBListValXOBUnicodeString& folders);
};

#endif
