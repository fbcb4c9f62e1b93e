#ifndef KYRUT_BENCH_GRAPHIC_TREE_H
#define KYRUT_BENCH_GRAPHIC_TREE_H

#include <string>
#include <vector>

#include "KYRUtTempTree.h"

namespace kyrut_bench {

// A graphic search path of three folders, g1, g2 and g3, each holding
// icons/large, icons/normal and icons/small, in a fresh temporary folder.
// "XOBGraphicPath" lists the three while the tree lives; then the tree is
// removed and the variable restored.
class GraphicTree {
public:
    GraphicTree();

    // Writes `bytes` to the file at `relative` ("g3/icons/small/a.bmp").
    void AddFile(const std::string& relative, const std::vector<unsigned char>& bytes) const;

private:
    KYRUtTempTree mTree;
    KYRUtScopedVariable mGraphicPath;
};

}  // namespace kyrut_bench

#endif
