#include "GraphicTree.h"

#include "KYRUtPathServices.h"

namespace kyrut_bench {

namespace {

// The three search folders with their icon folders made, as a graphic path.
std::string MakeSearchFolders(const KYRUtTempTree& tree) {
    std::string graphicPath;
    for (const char* folder : {"g1", "g2", "g3"}) {
        for (const char* size : {"large", "normal", "small"}) {
            tree.AddFolder(std::string(folder) + "/icons/" + size);
        }
        graphicPath += (graphicPath.empty() ? "" : ";") + tree.Path(folder);
    }
    return graphicPath;
}

}  // namespace

GraphicTree::GraphicTree()
    : mGraphicPath(KYRUtPathServices::kGraphicPathVariable, MakeSearchFolders(mTree)) {}

void GraphicTree::AddFile(const std::string& relative,
                          const std::vector<unsigned char>& bytes) const {
    mTree.AddFile(relative, bytes);
}

}  // namespace kyrut_bench
