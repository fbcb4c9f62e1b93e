#ifndef KYRUT_IMAGE_SEARCH_FOLDERS_H
#define KYRUT_IMAGE_SEARCH_FOLDERS_H

#include <string>
#include <vector>

namespace kyrut_image {

// What is wrong with this run's graphic search folders, as the library takes
// them from XOBGraphicPath: for each one that does not exist, is not a
// folder or cannot be looked into, a note such as
//   search folder "/a:/b" does not exist; folders are separated by ";", not ":"
// (the hint when the folder holds a ":"). Empty when every one is a folder.
std::vector<std::string> SearchFolderNotes();

// Prints each of SearchFolderNotes on stderr, as "kyrut-image: note: ...".
void PrintSearchFolderNotes();

}  // namespace kyrut_image

#endif
