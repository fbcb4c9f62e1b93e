#include "GraphicTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "KYRUtPathServices.h"

namespace fs = std::filesystem;

namespace kyrut_bench {

GraphicTree::GraphicTree() {
    std::string pattern = (fs::temp_directory_path() / "kyrut-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    mRoot = pattern;
    std::string graphicPath;
    for (const char* folder : {"g1", "g2", "g3"}) {
        for (const char* size : {"large", "normal", "small"}) {
            fs::create_directories(fs::path(mRoot) / folder / "icons" / size);
        }
        graphicPath += (graphicPath.empty() ? "" : ";") + mRoot + "/" + folder;
    }
    if (const char* old = std::getenv(KYRUtPathServices::kGraphicPathVariable))
        mOldGraphicPath = old;
    setenv(KYRUtPathServices::kGraphicPathVariable, graphicPath.c_str(), 1);
}

GraphicTree::~GraphicTree() {
    if (mOldGraphicPath) {
        setenv(KYRUtPathServices::kGraphicPathVariable, mOldGraphicPath->c_str(), 1);
    } else {
        unsetenv(KYRUtPathServices::kGraphicPathVariable);
    }
    std::error_code ignored;
    fs::remove_all(mRoot, ignored);
}

void GraphicTree::AddFile(const std::string& relative,
                          const std::vector<unsigned char>& bytes) const {
    std::ofstream file(fs::path(mRoot) / relative, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + relative);
}

}  // namespace kyrut_bench
