#include <algorithm>
#include <cstring>
#include <string>

#include "KYRUtImageCache.h"
#include "KYRUtImageReference.h"
#include "KYRUtImageUtils.h"
#include "KYRUtLoadOutcome.h"
#include "KYRUtLookupName.h"
#include "KYRUtPathServices.h"
#include "KYRUtPathText.h"
#include "XOBEnvironment.h"
#include "XOBForEachListEntry.h"
#include "XOBPath.h"
#include "XOBPixelImage.h"

namespace {

// The search list of the last search, with the variable's value and the
// folder it was made from: a search along the same value and folder, as every
// repeated lookup is, uses it again without taking the value apart.
// Process-wide (XOBProcessState.h).
// NOLINTBEGIN(cert-err58-cpp): building an empty string cannot throw
std::string gSearchList;
std::string gSearchListValue;
std::string gSearchListFolder;
// NOLINTEND(cert-err58-cpp)

// Every listed folder, the last one too, becomes "<folder>\<subfolder>;";
// empty entries add nothing, so nothing is looked for at the root (a
// deliberate departure, README).
const std::string& SearchList(const char* value, const char* folder) {
    if (std::strcmp(gSearchListValue.c_str(), value) == 0 &&
        std::strcmp(gSearchListFolder.c_str(), folder) == 0) {
        return gSearchList;
    }
    const std::size_t valueLength = std::strlen(value);
    const std::size_t folderLength = std::strlen(folder);
    const std::size_t entries = std::count(value, value + valueLength, ';') + 1;
    // Forgotten first: should an allocation fail below, no stale list is reused.
    gSearchListValue.clear();
    gSearchList.clear();
    gSearchList.reserve(valueLength + entries * (folderLength + 2));
    XOBForEachListEntry(value, [folder, folderLength](std::string_view entry) {
        gSearchList.append(entry);
        gSearchList += '\\';
        gSearchList.append(folder, folderLength);
        gSearchList += ';';
        return false;
    });
    gSearchListFolder.assign(folder, folderLength);
    gSearchListValue.assign(value, valueLength);
    return gSearchList;
}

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

    const char* found = XOBFindPath(fileName, SearchList(value, folder).c_str());
    if (!found || !*found) return -1;
    const std::size_t foundLength = std::strlen(found);
    if (foundLength >= XOB_MAX_PATH) return -1;
    std::memcpy(foundPath, found, foundLength + 1);
    return 0;
}

// Why a search for `fileName` in `folder` must not run, or null. A ";" would
// split the search list and reach folders outside the graphic path, so such a
// name or folder finds nothing (a deliberate departure, README).
const char* SearchArgumentProblem(std::string_view fileName, std::string_view folder) {
    if (KYRUtHoldsNul(fileName)) return kKYRUtNameHoldsNul;
    if (KYRUtHoldsNul(folder)) return kKYRUtFolderHoldsNul;
    if (fileName.find(';') != std::string_view::npos) return "the name holds \";\"";
    if (folder.find(';') != std::string_view::npos) return "the folder holds \";\"";
    return nullptr;
}

}  // namespace

XOBPixelImage* KYRUtImageUtils::GetImage(const XOBUnicodeString& name,
                                         const XOBUnicodeString& folder, bool addPngExt,
                                         bool directPath) {
    // Only a name too long for any path, which no search finds, goes to the heap.
    const KYRUtPathText fileName({KYRUtTextOf(name), addPngExt ? ".png" : ""});
    const std::string_view fileNameText(fileName.Chars(), fileName.Size());
    if (directPath) {
        if (KYRUtHoldsNul(fileNameText)) {
            return KYRUtRefuseImage({"GetImage", fileNameText, std::nullopt},
                                    XOBImageLoadError::kInvalidArgument, kKYRUtNameHoldsNul);
        }
        return XOBPixelImage::CreateFromFile(XOBString(fileName.Chars()), XOB_PIXELS_READ_ONLY,
                                             XOB_LOAD_DEFAULT);
    }

    const KYRUtImageRequest request{"GetImage", fileNameText, KYRUtTextOf(folder)};
    if (const char* problem = SearchArgumentProblem(fileNameText, *request.mFolder)) {
        return KYRUtRefuseImage(request, XOBImageLoadError::kInvalidArgument, problem);
    }

    char pathBuffer[XOB_MAX_PATH] = {};
    KYRUtImageCache& cache = TheImageCache();
    XOBUnicodeString resolvedPath;
    if (FindInPathVariable(folder, fileName.Chars(), KYRUtPathServices::kGraphicPathVariable,
                           pathBuffer) == 0) {
        // A hit is looked up by the path's characters: no string is made for it.
        if (XOBPixelImage* cached = cache.Lookup(std::string_view(pathBuffer))) {
            return KYRUtGiveCachedImage(cached);
        }
        resolvedPath = pathBuffer;
    } else {
        // Not found in the search: fall back to where the folder itself lies
        // (the buffer is left empty when it lies nowhere).
        XOBGetFilePathFromOfficialVariable(folder, KYRUtPathServices::kGraphicPathVariable,
                                           pathBuffer);
        if (!*pathBuffer) return KYRUtRefuseUnresolved(request, *request.mFolder, fileNameText);
        resolvedPath =
            GetFallbackPath(pathBuffer, XOBUnicodeString(fileName.Chars(), fileName.Size()));
        if (resolvedPath.IsEmpty()) {
            return KYRUtRefuseTooLong(request, *request.mFolder, fileNameText);
        }
        if (XOBPixelImage* cached = cache.Lookup(resolvedPath)) {
            return KYRUtGiveCachedImage(cached);
        }
    }

    // Held so that the caller's reference is not lost if storing throws.
    KYRUtImageReference image(XOBPixelImage::CreateFromFile(
        XOBString(resolvedPath.CastToCharPtr()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
    cache.Insert(image.get(), resolvedPath);
    return image.release();
}

XOBUnicodeString KYRUtImageUtils::GetFallbackPath(const XOBUnicodeString& folderPath,
                                                  const XOBUnicodeString& fileName) {
    // Never a path at the root, nor one that no search could give (a
    // deliberate departure, README).
    if (folderPath.IsEmpty()) return {};
    XOBUnicodeString path = folderPath + "/" + fileName;
    if (path.GetLengthInBytes() >= XOB_MAX_PATH) return {};
    return path;
}
