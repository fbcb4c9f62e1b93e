/*
 * Checks with stat each folder the library reports as a graphic search folder and turns the bad
 * ones into notes, in path order.
 */
#include "SearchFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Command.h"
#include "KYRUtPathServices.h"

namespace kyrut_image {

std::vector<std::string> SearchFolderNotes() {
    XOBListValXOBUnicodeString folders;
    KYRUtPathServices::GetGraphicPaths(folders);
    std::vector<std::string> notes;
    for (const XOBUnicodeString& entry : folders) {
        const std::string folder(entry.CastToCharPtr(), entry.GetLengthInBytes());
        struct stat st;
        // Built before the stat call, so that nothing comes between it and the test of errno.
        const std::string named = "search folder \"" + folder + "\"";
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) notes.push_back(named + " is not a folder");
            continue;
        }
        // ENOENT and ENOTDIR both mean that nothing lies at that path. Other errors, such as
        // EACCES, leave that open, so the system's reason is given.
        if (errno != ENOENT && errno != ENOTDIR) {
            notes.push_back(named + " cannot be looked into: " + std::strerror(errno));
            continue;
        }
        std::string note = named + " does not exist";
        // "/a:/b" is a path list of another habit; a folder of that name is rare.
        if (folder.find(':') != std::string::npos) {
            note += "; folders are separated by \";\", not \":\"";
        }
        notes.push_back(note);
    }
    return notes;
}

void PrintSearchFolderNotes() {
    for (const std::string& note : SearchFolderNotes()) PrintError("note: " + note);
}

}  // namespace kyrut_image
