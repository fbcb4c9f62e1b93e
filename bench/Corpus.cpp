/*
 * Loads the benchmark images from disk, one folder for each set, and keeps them in memory so that
 * later requests for a set read no files. SetCorpusFolder has to come before the first CorpusSet,
 * which joins the set's name to that folder. Load reads each file and asks ReadSize for its
 * dimensions, which also rejects files that are not images.
 */
#include "Corpus.h"

#include <stb_image.h>
#include <webp/decode.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "KYRUtReadFile.h"
#include "XOBPixelImage.h"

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

// The size of the image in `bytes`: stb_image tells most formats; libwebp
// tells WebP, and the library itself icons, which neither reads.
bool ReadSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) ||
        WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
        return true;
    }
    // The costliest way comes last, as it loads the whole image just to learn its size; the
    // reference is given back straight after.
    XOBPixelImage* image = XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(),
                                                           XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    if (!image) return false;
    image->GetSize(width, height);
    image->Release();
    return true;
}

CorpusFile Load(const fs::path& path) {
    CorpusFile file;
    file.path = path.string();
    file.bytes = kyrut_test::ReadFile(path);
    if (!ReadSize(file.bytes, file.width, file.height)) {
        throw std::runtime_error("not an image: " + file.path);
    }
    return file;
}

}  // namespace

void SetCorpusFolder(const std::string& folder) { CorpusFolder() = folder; }

const std::vector<CorpusFile>& CorpusSet(const std::string& name) {
    // References handed out stay valid while further sets are added, because a std::map does not
    // move its elements.
    static std::map<std::string, std::vector<CorpusFile>> sets;
    std::vector<CorpusFile>& files = sets[name];
    // An empty entry, which the lookup above creates for a new name, means that the set is not
    // loaded yet.
    if (!files.empty()) return files;
    const fs::path folder = CorpusFolder() / name;
    if (!fs::is_directory(folder)) throw std::runtime_error("no corpus set " + folder.string());
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        paths.push_back(entry.path());
    }
    // A directory is listed in no particular order; sorting makes each run visit the files alike.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) files.push_back(Load(path));
    if (files.empty()) throw std::runtime_error("empty corpus set " + folder.string());
    return files;
}

}  // namespace kyrut_bench
