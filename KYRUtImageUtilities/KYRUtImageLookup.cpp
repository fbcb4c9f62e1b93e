#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KYRUtImageUtils.h"
#include "KYRUtLookupName.h"
#include "KYRUtPathServices.h"
#include "KYRUtPathText.h"
#include "XOBPath.h"

namespace {

// The lookup's path buffers, each overload its own: process-wide, as the
// public header tells callers, who enter the library one thread at a time.
char gCandidateBuffer[XOB_MAX_PATH];        // with extensions: the file being tried
char gResolvedFolderBuffer[XOB_MAX_PATH];   // without: where the folder lies
char gFolderCandidateBuffer[XOB_MAX_PATH];  // without: the file being tried, then the result

// `folder` joined with `fileName` as the host joins paths: in `buffer`
// (XOB_MAX_PATH bytes) when it fits, else in `spill`, since a candidate too
// long for a path buffer may still fit once its leading "/"s meet a search
// folder. An empty folder leaves the name as it is.
std::string_view JoinCandidate(std::string_view folder, std::string_view fileName, char* buffer,
                               std::string& spill) {
    if (folder.empty()) return fileName;
    const std::size_t length = XOBJoinPath(folder, fileName, buffer, XOB_MAX_PATH);
    if (length < XOB_MAX_PATH) return {buffer, length};
    spill.resize(length);
    XOBJoinPath(folder, fileName, spill.data(), length + 1);
    return spill;
}

// `searchFolder` joined with `candidate` into gCandidateBuffer, as XOBMakePath
// joins them; false when that does not fit, after XOBMakePath has told the
// probe observers so. Both texts end in a NUL, which XOBMakePath needs.
bool JoinSearchCandidate(std::string_view searchFolder, std::string_view candidate) {
    if (XOBJoinPath(searchFolder, candidate, gCandidateBuffer, XOB_MAX_PATH) < XOB_MAX_PATH) {
        return true;
    }
    XOBMakePath(searchFolder.data(), candidate.data(), gCandidateBuffer);
    return false;
}

}  // namespace

long KYRUtImageUtils::FindImage(const XOBUnicodeString& name,
                                const XOBListValXOBUnicodeString& folders,
                                const XOBListValXOBUnicodeString& extensions,
                                XOBUnicodeString& relativePath) {
    relativePath = "";
    if (name.IsEmpty() || KYRUtHoldsNul(name)) return E_FAIL;
    const int extensionCount = extensions.Size();
    if (extensionCount <= 0) return E_FAIL;

    // Kept from call to call, with its capacity: the folders themselves are
    // shared strings, so listing them allocates nothing. Process-wide
    // (XOBProcessState.h).
    static XOBListValXOBUnicodeString searchFolders;
    // Each folder's characters, measured once for all the candidates.
    static std::vector<std::string_view> searchFolderTexts;
    searchFolders.RemoveAll();
    KYRUtPathServices::GetGraphicPaths(searchFolders);
    searchFolderTexts.clear();
    for (const XOBUnicodeString& searchFolder : std::as_const(searchFolders)) {
        searchFolderTexts.emplace_back(searchFolder.CastToCharPtr());
    }
    const int folderCount = folders.Size();

    char candidateBuffer[XOB_MAX_PATH];
    std::string longCandidate;
    for (int e = 1; e <= extensionCount; ++e) {
        const std::string_view extension = KYRUtTextOf(extensions[e]);
        // An extension or folder that holds a NUL byte names nothing
        // (KYRUtLookupName.h): it is passed over.
        if (KYRUtHoldsNul(extension)) continue;
        const KYRUtPathText fileName(
            {KYRUtTextOf(name), extension.substr(0, 1) == "." ? "" : ".", extension});
        for (int f = 1; f <= folderCount; ++f) {
            const std::string_view folder = KYRUtTextOf(folders[f]);
            if (KYRUtHoldsNul(folder)) continue;
            const std::string_view candidate = JoinCandidate(
                folder, {fileName.Chars(), fileName.Size()}, candidateBuffer, longCandidate);
            for (const std::string_view searchFolder : searchFolderTexts) {
                // A join that does not fit the buffer is a path that is not there.
                if (!JoinSearchCandidate(searchFolder, candidate)) continue;
                if (XOBGetFileInfo(gCandidateBuffer, nullptr) == 0) {
                    relativePath = XOBUnicodeString(candidate.data(), candidate.size());
                    return S_OK;
                }
            }
        }
    }
    return E_FAIL;
}

long KYRUtImageUtils::FindImage(const XOBUnicodeString& name,
                                const XOBListValXOBUnicodeString& folders,
                                XOBUnicodeString& relativePath) {
    relativePath = "";
    // A name of separators alone would find the folder itself, where a graphic
    // folder or a folder of the list is a file (a deliberate departure, README).
    if (KYRUtHoldsNul(name) || !KYRUtNamesAnEntry(KYRUtTextOf(name))) return E_FAIL;
    const int folderCount = folders.Size();

    for (int f = 1; f <= folderCount; ++f) {
        const XOBUnicodeString& folder = folders[f];
        if (KYRUtHoldsNul(folder)) continue;
        // Cleared and checked: a folder that does not resolve is skipped
        // rather than tried where an earlier folder lay (a deliberate
        // departure, README).
        gResolvedFolderBuffer[0] = '\0';
        if (XOBGetFilePathFromOfficialVariable(folder, KYRUtPathServices::kGraphicPathVariable,
                                               gResolvedFolderBuffer) != S_OK ||
            XOBMakePath(gResolvedFolderBuffer, name, gFolderCandidateBuffer) != S_OK) {
            continue;
        }
        // The relative path is joined anew from the folder as written, which
        // may be longer than where it lies: one that does not fit skips it.
        if (XOBGetFileInfo(gFolderCandidateBuffer, nullptr) == 0 &&
            XOBMakePath(folder, name, gFolderCandidateBuffer) == S_OK) {
            relativePath = gFolderCandidateBuffer;
            return S_OK;
        }
    }
    return E_FAIL;
}
