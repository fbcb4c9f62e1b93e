#include "Corpus.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "KYRUtReadFile.h"

namespace fs = std::filesystem;

namespace kyrut_bench {

const char* const kPngSets[2] = {"png/icons", "png/large"};
const char* const kBmpSets[6] = {"bmp8/icons",  "bmp8/large",  "bmp24/icons",
                                 "bmp24/large", "bmp32/icons", "bmp32/large"};

namespace {

fs::path& CorpusFolder() {
    static fs::path folder;
    return folder;
}

CorpusFile Load(const fs::path& path) {
    CorpusFile file;
    file.path = path.string();
    file.bytes = kyrut_test::ReadFile(path);
    int channels = 0;
    if (!stbi_info_from_memory(file.bytes.data(), int(file.bytes.size()), &file.width, &file.height,
                               &channels)) {
        throw std::runtime_error("not an image: " + file.path);
    }
    return file;
}

}  // namespace

void SetCorpusFolder(const std::string& folder) { CorpusFolder() = folder; }

const std::vector<CorpusFile>& CorpusSet(const std::string& name) {
    static std::map<std::string, std::vector<CorpusFile>> sets;
    std::vector<CorpusFile>& files = sets[name];
    if (!files.empty()) return files;
    const fs::path folder = CorpusFolder() / name;
    if (!fs::is_directory(folder)) throw std::runtime_error("no corpus set " + folder.string());
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) files.push_back(Load(path));
    if (files.empty()) throw std::runtime_error("empty corpus set " + folder.string());
    return files;
}

}  // namespace kyrut_bench
