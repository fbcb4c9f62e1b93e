#ifndef KYRUT_BENCH_CACHE_DATA_H
#define KYRUT_BENCH_CACHE_DATA_H

#include <cstddef>
#include <string>
#include <vector>

class XOBPixelImage;

namespace kyrut_bench {

// `count` distinct names like the full paths that icon lookups cache, of 66
// characters each: "/usr/share/icons/theme/48x48/apps/some-application-name-000042.png".
std::vector<std::string> IconPathNames(std::size_t count);

// 0 .. count-1 in an order shuffled with a fixed seed: lookups visit the
// entries all over the tree, as an application's do, and every run alike.
std::vector<std::size_t> ShuffledOrder(std::size_t count);

// `count` distinct 1 x 1 images, each holding the one reference that the set
// gives up when it goes.
class ImageSet {
public:
    explicit ImageSet(std::size_t count);
    ~ImageSet();
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;

    XOBPixelImage* operator[](std::size_t index) const { return mImages[index]; }

private:
    std::vector<XOBPixelImage*> mImages;
};

}  // namespace kyrut_bench

#endif
