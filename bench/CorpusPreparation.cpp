#include "CorpusPreparation.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "CorpusImages.h"
#include "FormatWriters.h"
#include "KYRUtReadFile.h"

namespace fs = std::filesystem;

namespace kyrut_bench {

namespace {

constexpr int kIconSizes[] = {16, 22, 32, 48, 64, 128, 256};
constexpr std::size_t kIconCount = 300;
constexpr int kBmpDepths[] = {8, 24, 32};
constexpr char kCompleteMark[] = "complete";
// Raised whenever the corpus gains sets, so that an older one is made again.
constexpr char kCorpusVersion[] = "sets 2: png bmp jpeg gif ico webp";

// The theme's PNG icons by size, from folders such as "48x48/apps": real files
// only, since themes link many names to one picture.
std::map<int, std::vector<fs::path>> ThemeIcons(const fs::path& theme) {
    std::map<int, std::vector<fs::path>> icons;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(theme)) {
        if (!entry.is_regular_file() || entry.is_symlink() || entry.path().extension() != ".png") {
            continue;
        }
        const std::string sizeFolder = entry.path().parent_path().parent_path().filename();
        for (int size : kIconSizes) {
            if (sizeFolder == std::to_string(size) + "x" + std::to_string(size)) {
                icons[size].push_back(entry.path());
            }
        }
    }
    for (auto& [size, paths] : icons) std::sort(paths.begin(), paths.end());
    return icons;
}

// Copies an even share of each size, spread over the sorted names so that
// every category of the theme takes part.
void SelectIcons(const fs::path& theme, const fs::path& into) {
    const std::map<int, std::vector<fs::path>> icons = ThemeIcons(theme);
    if (icons.empty()) throw std::runtime_error("no PNG icons in " + theme.string());
    fs::create_directories(into);
    std::size_t sizesLeft = icons.size();
    std::size_t wanted = kIconCount;
    for (const auto& [size, paths] : icons) {
        const std::size_t share = std::min(paths.size(), wanted / sizesLeft--);
        for (std::size_t i = 0; i < share; ++i) {
            const fs::path& icon = paths[i * paths.size() / share];
            const std::string name = std::to_string(size) + "-" +
                                     icon.parent_path().filename().string() + "-" +
                                     icon.filename().string();
            fs::copy_file(icon, into / name, fs::copy_options::overwrite_existing);
        }
        wanted -= share;
    }
}

std::vector<RgbaImage> ReadAll(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<RgbaImage> images;
    for (const fs::path& path : paths) images.push_back(ReadPng(path));
    return images;
}

// A sprite sheet: the largest icons side by side, 8 across and 6 down.
RgbaImage Sheet(const std::vector<const RgbaImage*>& largest) {
    const int side = largest.front()->width;
    RgbaImage sheet(8 * side, 6 * side);
    for (int tile = 0; tile < 48; ++tile) {
        Paint(sheet, *largest[std::size_t(tile) % largest.size()], tile % 8 * side,
              tile / 8 * side);
    }
    return sheet;
}

// A picture without alpha and with some grain, as photographs and screenshots
// have: an icon enlarged over a gradient, with a little noise on every pixel.
RgbaImage Photo(const RgbaImage& icon, int width, int height) {
    RgbaImage photo(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = photo.At(x, y);
            pixel[0] = static_cast<unsigned char>(40 + 160 * x / width);
            pixel[1] = static_cast<unsigned char>(60 + 120 * y / height);
            pixel[2] = static_cast<unsigned char>(200 - 100 * x / width);
            pixel[3] = 255;
        }
    }
    Paint(photo, Scaled(icon, height, height), (width - height) / 2, 0);
    for (std::size_t i = 0; i < photo.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const int value = photo.pixels[i + c] + int(noise >> 29) - 4;
            photo.pixels[i + c] = static_cast<unsigned char>(std::clamp(value, 0, 255));
        }
    }
    return photo;
}

void MakeLargeImages(const std::vector<RgbaImage>& icons, const fs::path& into) {
    std::vector<const RgbaImage*> largest;
    for (const RgbaImage& icon : icons) {
        if (icon.width == 256 && icon.height == 256) largest.push_back(&icon);
    }
    if (largest.empty()) throw std::runtime_error("no 256-pixel icon to make large images of");
    fs::create_directories(into);
    WritePng(into / "sheet-2048x1536.png", Sheet(largest), false);
    WritePng(into / "scaled-1600x1600.png", Scaled(*largest.front(), 1600, 1600), false);
    WritePng(into / "photo-1920x1080.png", Photo(*largest.back(), 1920, 1080), true);
}

void MakeBmps(const fs::path& corpus, const std::string& group) {
    const fs::path pngs = corpus / "png" / group;
    for (const fs::directory_entry& entry : fs::directory_iterator(pngs)) {
        const RgbaImage image = ReadPng(entry.path());
        for (int depth : kBmpDepths) {
            const fs::path into = corpus / ("bmp" + std::to_string(depth)) / group;
            fs::create_directories(into);
            WriteBmp(into / entry.path().filename().replace_extension(".bmp"), image, depth);
        }
    }
}

// The photographs as JPEG files of each variant.
void MakeJpegs(const fs::path& corpus) {
    const struct {
        const char* set;
        JpegVariant variant;
    } kVariants[] = {{"jpeg420", JpegVariant::kBaseline420},
                     {"jpegprogressive", JpegVariant::kProgressive420},
                     {"jpeg444", JpegVariant::kBaseline444}};
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus / "png" / "large")) {
        const RgbaImage image = ReadPng(entry.path());
        for (const auto& variant : kVariants) {
            const fs::path into = corpus / variant.set / "large";
            fs::create_directories(into);
            WriteJpeg(into / entry.path().filename().replace_extension(".jpg"), image,
                      variant.variant);
        }
    }
}

// The images of a group as GIF and WebP files (lossless for icons, lossy
// for the large ones, as each is usually saved).
void MakeGifsAndWebps(const fs::path& corpus, const std::string& group) {
    const fs::path gifs = corpus / "gif" / group;
    const fs::path webps = corpus / (group == "icons" ? "webplossless" : "webplossy") / group;
    fs::create_directories(gifs);
    fs::create_directories(webps);
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus / "png" / group)) {
        const RgbaImage image = ReadPng(entry.path());
        WriteGif(gifs / entry.path().filename().replace_extension(".gif"), image);
        WriteWebp(webps / entry.path().filename().replace_extension(".webp"), image,
                  group == "icons");
    }
}

// An icon file for every 256-pixel icon, which is its largest entry.
void MakeIcos(const fs::path& corpus) {
    const fs::path into = corpus / "ico" / "icons";
    fs::create_directories(into);
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus / "png" / "icons")) {
        const RgbaImage image = ReadPng(entry.path());
        if (image.width != 256 || image.height != 256) continue;
        WriteIco(into / entry.path().filename().replace_extension(".ico"), image,
                 kyrut_test::ReadFile(entry.path()));
    }
}

// The mark of a complete corpus names the theme it was made from and the
// sets it holds.
bool IsCompleteFrom(const fs::path& corpus, const std::string& iconTheme) {
    std::ifstream mark(corpus / kCompleteMark);
    std::string theme;
    std::string version;
    return std::getline(mark, theme) && theme == iconTheme && std::getline(mark, version) &&
           version == kCorpusVersion;
}

}  // namespace

void PrepareCorpus(const std::string& folder, const std::string& iconTheme) {
    const fs::path corpus(folder);
    if (IsCompleteFrom(corpus, iconTheme)) return;
    fs::remove_all(corpus);
    SelectIcons(iconTheme, corpus / "png" / "icons");
    MakeLargeImages(ReadAll(corpus / "png" / "icons"), corpus / "png" / "large");
    MakeBmps(corpus, "icons");
    MakeBmps(corpus, "large");
    MakeJpegs(corpus);
    MakeGifsAndWebps(corpus, "icons");
    MakeGifsAndWebps(corpus, "large");
    MakeIcos(corpus);
    std::ofstream(corpus / kCompleteMark) << iconTheme << '\n' << kCorpusVersion << '\n';
}

}  // namespace kyrut_bench
