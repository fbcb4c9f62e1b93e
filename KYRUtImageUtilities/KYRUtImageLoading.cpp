#include <algorithm>
#include <cstring>
#include <string>

#include "KYRUtImageCache.h"
#include "KYRUtImageReference.h"
#include "KYRUtImageUtils.h"
#include "KYRUtPathServices.h"
#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"
#include "XOBPath.h"
#include "XOBPixelImage.h"

namespace {

// Looks for `fileName` in `folder` under each folder that `variableName`
// lists. 0 with the full path in `foundPath` (XOB_MAX_PATH bytes), or -1 with
// `foundPath` untouched.
int FindInPathVariable(const char* folder, const char* fileName, const char* variableName,
                       char* foundPath) {
    if (!fileName || !*fileName || !folder || !*folder || !variableName || !*variableName ||
        !foundPath) {
        return -1;
    }
    const char* value = XOBGetOfficialVariable(variableName);
    if (!value || !*value) return -1;

    // Every listed folder, the last one too, becomes "<folder>\<subfolder>;";
    // empty entries add nothing, so nothing is looked for at the root. Built
    // in one buffer sized up front: one allocation at most, on every call.
    const std::size_t valueLength = std::strlen(value);
    const std::size_t folderLength = std::strlen(folder);
    const std::size_t entries = std::count(value, value + valueLength, ';') + 1;
    std::string searchList;
    searchList.reserve(valueLength + entries * (folderLength + 2));
    XOBForEachListEntry(value, [&](std::string_view entry) {
        searchList.append(entry);
        searchList += '\\';
        searchList.append(folder, folderLength);
        searchList += ';';
        return false;
    });

    const char* found = XOBFindPath(fileName, searchList.c_str());
    if (!found || !*found || std::strlen(found) >= XOB_MAX_PATH) return -1;
    std::memcpy(foundPath, found, std::strlen(found) + 1);
    return 0;
}

}  // namespace

XOBPixelImage* KYRUtImageUtils::GetImage(const XOBUnicodeString& name,
                                         const XOBUnicodeString& folder, bool addPngExt,
                                         bool directPath) {
    const XOBUnicodeString fileName = addPngExt ? name + ".png" : name;
    if (directPath) {
        return XOBPixelImage::CreateFromFile(XOBString(fileName.CastToCharPtr()),
                                             XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    }

    // A ";" would split the search list and reach folders outside the graphic
    // path: such a name or folder finds nothing.
    if (std::strchr(fileName, ';') || std::strchr(folder, ';')) return nullptr;

    char pathBuffer[XOB_MAX_PATH] = {};
    XOBUnicodeString resolvedPath;
    if (FindInPathVariable(folder, fileName, KYRUtPathServices::kGraphicPathVariable, pathBuffer) ==
        0) {
        resolvedPath = pathBuffer;
    } else {
        // Not found in the search: fall back to where the folder itself lies.
        // A folder that lies nowhere gives no image, never a path at the root.
        if (XOBGetFilePathFromOfficialVariable(folder, KYRUtPathServices::kGraphicPathVariable,
                                               pathBuffer) != S_OK ||
            !*pathBuffer) {
            return nullptr;
        }
        resolvedPath = XOBUnicodeString(pathBuffer) + "/" + fileName;
        // Like every path the search gives, the fallback must fit a path buffer.
        if (resolvedPath.GetLengthInBytes() >= XOB_MAX_PATH) return nullptr;
    }

    KYRUtImageCache& cache = TheImageCache();
    if (XOBPixelImage* cached = cache.Lookup(resolvedPath)) return cached;
    // Held so that the caller's reference is not lost if storing throws.
    KYRUtImageReference image(XOBPixelImage::CreateFromFile(
        XOBString(resolvedPath.CastToCharPtr()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
    cache.Insert(image.get(), resolvedPath);
    return image.release();
}
