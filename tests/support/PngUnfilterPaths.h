#ifndef PNG_UNFILTER_PATHS_H
#define PNG_UNFILTER_PATHS_H

#include <vector>

#include "XOBPngUnfilter.h"

// The unfilter paths this processor runs, portable first. The best one is
// chosen again afterwards, as a decode outside the tests finds it.
inline std::vector<XOBPngUnfilterPath> AvailablePngUnfilterPaths() {
    std::vector<XOBPngUnfilterPath> paths;
    for (XOBPngUnfilterPath path :
         {XOBPngUnfilterPath::kPortable, XOBPngUnfilterPath::kSse2, XOBPngUnfilterPath::kAvx2}) {
        if (XOBUsePngUnfilterPath(path)) paths.push_back(path);
    }
    XOBUsePngUnfilterPath(XOBBestPngUnfilterPath());
    return paths;
}

#endif
