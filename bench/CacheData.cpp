/*
 * Makes the repeatable input of the cache benchmarks: path-like names, a visiting order and a set
 * of small images.
 */
#include "CacheData.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "XOBPixelImage.h"

namespace kyrut_bench {

std::vector<std::string> IconPathNames(std::size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    // Has room to spare: %06zu is a minimum width, and even a 20-digit index makes only 80
    // characters and the NUL.
    char name[96];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name,
                      "/usr/share/icons/theme/48x48/apps/some-application-name-%06zu.png", i);
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::size_t> ShuffledOrder(std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(20240101));
    return order;
}

ImageSet::ImageSet(std::size_t count) {
    mImages.reserve(count);
    for (std::size_t i = 0; i < count; ++i) mImages.push_back(new XOBPixelImage(1, 1));
}

ImageSet::~ImageSet() {
    // Gives back a reference instead of deleting, so an image that someone else still holds lives
    // on.
    for (XOBPixelImage* image : mImages) image->Release();
}

}  // namespace kyrut_bench
