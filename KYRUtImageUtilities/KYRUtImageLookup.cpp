#include "KYRUtImageUtils.h"
#include "KYRUtPathServices.h"
#include "XOBPath.h"

namespace {

// Process-wide, as the lookup has always kept them: each overload has its own.
char gCandidateBuffer[XOB_MAX_PATH];        // with extensions: the file being tried
char gResolvedFolderBuffer[XOB_MAX_PATH];   // without: where the folder lies
char gFolderCandidateBuffer[XOB_MAX_PATH];  // without: the file being tried, then the result

XOBUnicodeString FileNameWithExtension(const XOBUnicodeString& name,
                                       const XOBUnicodeString& extension) {
    XOBUnicodeString fileName(name);
    if (extension.FindPosition(XOBUnicodeString("."), 0) != 0) fileName += XOBUnicodeString(".");
    fileName += extension;
    return fileName;
}

}  // namespace

long KYRUtImageUtils::FindImage(const XOBUnicodeString& name,
                                const XOBListValXOBUnicodeString& folders,
                                const XOBListValXOBUnicodeString& extensions,
                                XOBUnicodeString& relativePath) {
    relativePath = "";
    if (name.IsEmpty()) return E_FAIL;
    const int extensionCount = extensions.Size();
    if (extensionCount <= 0) return E_FAIL;

    XOBListValXOBUnicodeString searchFolders;
    KYRUtPathServices::GetGraphicPaths(searchFolders);
    const int searchFolderCount = searchFolders.Size();
    const int folderCount = folders.Size();

    XOBFileInfo info;
    for (int e = 1; e <= extensionCount; ++e) {
        const XOBUnicodeString fileName = FileNameWithExtension(name, extensions[e]);
        for (int f = 1; f <= folderCount; ++f) {
            XOBUnicodeString candidate(folders[f]);
            if (candidate.GetLengthInChar() > 0) {
                XOBUnicodeString file(fileName);
                XOBMakePath(&candidate, &file);
            } else {
                candidate = fileName;
            }
            for (int s = 1; s <= searchFolderCount; ++s) {
                // A join that does not fit the buffer is a path that is not there.
                if (XOBMakePath(searchFolders[s], candidate, gCandidateBuffer) != S_OK) continue;
                if (XOBGetFileInfo(gCandidateBuffer, &info) == 0) {
                    relativePath = candidate;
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
    if (name.IsEmpty()) return E_FAIL;
    const int folderCount = folders.Size();

    XOBFileInfo info;
    for (int f = 1; f <= folderCount; ++f) {
        const XOBUnicodeString& folder = folders[f];
        // Cleared and checked: a folder that does not resolve is skipped
        // rather than tried at a location an earlier folder resolved to.
        gResolvedFolderBuffer[0] = '\0';
        if (XOBGetFilePathFromOfficialVariable(folder, KYRUtPathServices::kGraphicPathVariable,
                                               gResolvedFolderBuffer) != S_OK ||
            XOBMakePath(gResolvedFolderBuffer, name, gFolderCandidateBuffer) != S_OK) {
            continue;
        }
        // The relative path is joined anew from the folder as written, which
        // may be longer than where it lies: one that does not fit skips it.
        if (XOBGetFileInfo(gFolderCandidateBuffer, &info) == 0 &&
            XOBMakePath(folder, name, gFolderCandidateBuffer) == S_OK) {
            relativePath = gFolderCandidateBuffer;
            return S_OK;
        }
    }
    return E_FAIL;
}
