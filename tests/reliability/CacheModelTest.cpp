/*
 * Drives the image cache of KYRUtImageUtils and a model of it with the same random operations and
 * stops at the first difference. Step picks an operation, which foretells the result from the
 * model and the files on disk, calls the library and records the references gained or lost. Verify
 * then compares names, reference counts and the name counter. The model must learn of each
 * reference the test keeps or gives up, or later counts no longer match.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KYRUtCacheModel.h"
#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"

namespace {

constexpr int kSteps = 4000;
constexpr std::uint32_t kDefaultSeed = 20240611;

// KYRUT_MODEL_SEED picks the sequence, so that every failure can be replayed.
std::uint32_t Seed() {
    const char* seed = std::getenv("KYRUT_MODEL_SEED");
    if (!seed || !*seed) return kDefaultSeed;
    // Base 0 takes decimal, 0x hex and leading-zero octal, so 010 is seed 8; text that is no
    // number gives 0.
    return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 0));
}

std::string Show(XOBPixelImage* image) {
    std::ostringstream text;
    if (image) {
        text << image;
    } else {
        text << "null";
    }
    return text.str();
}

// Random sequences of every cache operation, run against the library and the
// model side by side. After each step every name the test can think of gives
// the image the model expects, every live image has the count the model
// expects, and the generated names count on as the model does.
class CacheModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache and the counter outlive a test, so they are put back to empty and 0 to match a
        // new model.
        KYRUtImageUtils::ClearImageCache();
        gKYRUtImageCounter = 0;
        AddImage("app/icons/a.png", kyrut_test::MakePng(4, 2));
        AddImage("app/icons/c.bmp", kyrut_test::MakeBmp(2, 3));
        AddImage("theme/icons/a.png", kyrut_test::MakePng(3, 3));
        AddImage("theme/icons/large/b.png", kyrut_test::MakePng(5, 1));
        AddImage("theme/icons/large/c.bmp", kyrut_test::MakeBmp(1, 5));
        AddImage("theme/d.png", kyrut_test::MakePng(2, 2));
        // Goes through AddFile directly and so stays out of loadable: the file exists, but loading
        // it must fail.
        tree.AddFile("app/icons/bad.png", "not an image");

        // The numbers are values that MoveCounter can set, so a chosen name can stand in the way
        // of a generated one. The full paths are also search keys, so a stored image can take the
        // place of a file.
        cacheNames = {"a",
                      "b",
                      "icon",
                      "",
                      "0",
                      "1",
                      "2",
                      "3",
                      "4294967295",
                      tree.Path("app/icons/a.png"),
                      tree.Path("theme/icons/large/b.png")};
        directNames = {tree.Path("app/icons/a"), tree.Path("theme/icons/large/c.bmp"),
                       tree.Path("app/icons/bad"), tree.Path("nowhere/a")};
        verifiedNames.insert(cacheNames.begin(), cacheNames.end());
        verifiedNames.insert(fileNames.begin(), fileNames.end());
        for (const char* name : searchNames) {
            for (const char* folder : folders) {
                for (bool png : {false, true}) {
                    if (const auto key = SearchKey(name, folder, png)) verifiedNames.insert(*key);
                }
            }
        }
    }

    void AddImage(const std::string& relative, const std::vector<unsigned char>& bytes) {
        loadable.insert(tree.AddFile(relative, bytes));
    }

    int Pick(int count) { return static_cast<int>(rng() % static_cast<unsigned>(count)); }
    template <class T, std::size_t N>
    const T& PickOf(const T (&items)[N]) {
        return items[Pick(static_cast<int>(N))];
    }
    const std::string& PickOf(const std::vector<std::string>& items) {
        return items[static_cast<std::size_t>(Pick(static_cast<int>(items.size())))];
    }

    // An image the test holds a reference to, now and then a new one or null.
    XOBPixelImage* AnyImage() {
        const std::vector<XOBPixelImage*> held = model.Held();
        // One call in eight gives null, so that storing null is tried too. Otherwise a new image
        // is made while fewer than three are held, and one time in ten after that.
        if (Pick(8) == 0) return nullptr;
        if (held.size() < 3 || Pick(10) == 0) return NewImage();
        return held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())))];
    }
    XOBPixelImage* NewImage() {
        XOBPixelImage* image = new XOBPixelImage(1 + Pick(4), 1 + Pick(4));
        model.Hold(image);
        return image;
    }

    // Where `relative` lies along the graphic folders: under the first one in
    // which it exists at all.
    std::optional<std::string> Resolve(const std::string& relative) const {
        // A folder counts as well as a file: icons gives app/icons, and icons/large, which app
        // lacks, gives theme/icons/large.
        for (const std::string& root : roots) {
            const std::string path = relative.empty() ? root : root + "/" + relative;
            if (std::filesystem::exists(path)) return path;
        }
        return std::nullopt;
    }
    // The cache key of a search: the first file found in `folder` under a
    // graphic folder, else where the folder lies joined with the file name.
    std::optional<std::string> SearchKey(const std::string& name, const std::string& folder,
                                         bool png) const {
        const std::string fileName = name + (png ? ".png" : "");
        if (!folder.empty() && !fileName.empty()) {
            for (const std::string& root : roots) {
                const std::string path = root + "/" + folder + "/" + fileName;
                if (std::filesystem::is_regular_file(path)) return path;
            }
        }
        // An empty folder skips the loop above and stands for the first graphic folder. So d with
        // png set gives app/d.png, which does not exist, although theme/d.png does. A folder found
        // nowhere gives no key.
        const auto located = Resolve(folder);
        if (!located) return std::nullopt;
        return *located + "/" + fileName;
    }

    void StoreGenerated() {
        XOBPixelImage* image = AnyImage();
        doing = "StoreImage(" + Show(image) + ")";
        const std::string expected = model.StoreGenerated(image);
        ASSERT_STREQ(KYRUtImageUtils::StoreImage(image), expected.c_str());
    }
    void StoreNamed() {
        XOBPixelImage* image = AnyImage();
        // One time in four the name comes from the direct paths, which GetDirect must load afresh
        // even when an image is cached under them.
        const std::string& name = PickOf(Pick(4) ? cacheNames : directNames);
        doing = "StoreImage(" + Show(image) + ", \"" + name + "\")";
        model.Store(image, name);
        KYRUtImageUtils::StoreImage(image, XOBUnicodeString(name.c_str()));
    }
    void StoreByFileName() {
        const std::string name = PickOf(fileNames);
        doing = "StoreImage(\"" + name + "\")";
        const auto resolved = Resolve(name);
        // A load is expected when the name leads to a valid image file and the model has nothing
        // under it. In the other cases Verify checks that the name still gives what the model
        // holds.
        const bool loads = resolved && loadable.count(*resolved) && !model.Find(name);
        KYRUtImageUtils::StoreImage(XOBUnicodeString(name.c_str()));
        if (!loads) return;
        XOBPixelImage* loaded = KYRUtImageUtils::GetImage(name.c_str());
        ASSERT_NE(loaded, nullptr) << *resolved << " was not stored";
        ASSERT_FALSE(model.Knows(loaded));
        // The lookup added a reference for the test. Giving it back must leave 1, the cache's, and
        // the model then starts from that.
        ASSERT_EQ(loaded->Release(), 1u) << "the cache's is not the only reference";
        model.Store(loaded, name);
    }
    void Replace() {
        XOBPixelImage* image = AnyImage();
        const std::string& name = PickOf(cacheNames);
        doing = "ReplaceImage(" + Show(image) + ", \"" + name + "\")";
        // The old entry goes before the new name is made, so replacing "2" can free that number
        // for the new name.
        model.Remove(name);
        const std::string expected = model.StoreGenerated(image);
        ASSERT_STREQ(KYRUtImageUtils::ReplaceImage(image, name.c_str()), expected.c_str());
    }
    void GetByName() {
        const std::string& name = PickOf(cacheNames);
        doing = "GetImage(\"" + name + "\")";
        XOBPixelImage* image = KYRUtImageUtils::GetImage(name.c_str());
        ASSERT_EQ(image, model.Find(name));
        if (image) model.Hold(image);
    }
    void GetBySearch() {
        const std::string name = PickOf(searchNames), folder = PickOf(folders);
        const bool png = Pick(2);
        doing = "GetImage(\"" + name + "\", \"" + folder + "\", " + (png ? "true" : "false") +
                ", false)";
        const auto key = SearchKey(name, folder, png);
        XOBPixelImage* image = KYRUtImageUtils::GetImage(name.c_str(), folder.c_str(), png, false);
        // A cached image wins over the file, even one stored by hand under that path. Otherwise a
        // valid file must load into an image not seen before, with one reference for the test and
        // one for the cache.
        if (XOBPixelImage* cached = key ? model.Find(*key) : nullptr) {
            ASSERT_EQ(image, cached);
            model.Hold(image);
        } else if (key && loadable.count(*key)) {
            ASSERT_NE(image, nullptr) << *key << " did not load";
            ASSERT_FALSE(model.Knows(image));
            model.Hold(image);
            model.Store(image, *key);
        } else {
            ASSERT_EQ(image, nullptr);
        }
    }
    void GetDirect() {
        const std::string name = PickOf(directNames), folder = PickOf(folders);
        const bool png = Pick(2);
        doing = "GetImage(\"" + name + "\", \"" + folder + "\", " + (png ? "true" : "false") +
                ", true)";
        XOBPixelImage* image = KYRUtImageUtils::GetImage(name.c_str(), folder.c_str(), png, true);
        // The name is a full path and the folder plays no part: app/icons/a loads with png set,
        // while c.bmp then becomes c.bmp.png and must fail.
        if (!loadable.count(name + (png ? ".png" : ""))) {
            ASSERT_EQ(image, nullptr);
            return;
        }
        ASSERT_NE(image, nullptr);
        ASSERT_FALSE(model.Knows(image)) << "direct mode gave a shared image";
        // Hold without Store: if the library cached this image, its count would be one too high in
        // Verify.
        model.Hold(image);
    }
    void Release() {
        const std::vector<XOBPixelImage*> held = model.Held();
        if (held.empty()) return;
        XOBPixelImage* image = held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())))];
        doing = "Release(" + Show(image) + ")";
        const unsigned long expected = model.Release(image);
        ASSERT_EQ(image->Release(), expected);
    }
    void Clear() {
        doing = "ClearImageCache()";
        model.Clear();
        KYRUtImageUtils::ClearImageCache();
    }
    // Brings generated names back among the taken ones, or up to the wrap.
    void MoveCounter() {
        // Half the time 0 to 5, otherwise -2 or -1, which become 4294967294 and 4294967295, just
        // below the wrap to 0.
        const std::uint32_t counter = static_cast<std::uint32_t>(Pick(2) ? Pick(6) : -2 + Pick(2));
        doing = "counter = " + std::to_string(counter);
        model.SetCounter(counter);
        gKYRUtImageCounter = counter;
    }

    void Step() {
        // The limits add up: a draw of 30 passes 12 and 27 and runs StoreByFileName. Release has
        // the largest share, 21 in 100, against the references that other steps gain.
        const int choice = Pick(100);
        if (choice < 12) return StoreGenerated();
        if (choice < 27) return StoreNamed();
        if (choice < 35) return StoreByFileName();
        if (choice < 43) return Replace();
        if (choice < 55) return GetByName();
        if (choice < 70) return GetBySearch();
        if (choice < 75) return GetDirect();
        if (choice < 96) return Release();
        if (choice < 98) return Clear();
        MoveCounter();
    }

    void Verify() {
        // Each lookup that finds an image adds a reference, given back at once so that the counts
        // below hold. After that the pointer is just compared, not followed.
        for (const std::string& name : verifiedNames) {
            XOBPixelImage* image = KYRUtImageUtils::GetImage(name.c_str());
            if (image) image->Release();
            ASSERT_EQ(image, model.Find(name)) << "under \"" << name << "\"";
        }
        // Catches names outside the fixed list, such as a generated "4" or a stored direct path.
        for (const auto& [name, image] : model.Cached()) {
            XOBPixelImage* cached = KYRUtImageUtils::GetImage(name.c_str());
            if (cached) cached->Release();
            ASSERT_EQ(cached, image) << "under \"" << name << "\"";
        }
        for (const auto& [image, count] : model.Expected()) {
            ASSERT_EQ(RefCount(image), count) << "references of " << Show(image);
        }
        ASSERT_EQ(gKYRUtImageCounter, model.Counter());
    }

    KYRUtTempTree tree;
    const std::vector<std::string> roots = {tree.Path("app"), tree.Path("theme")};
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", roots[0] + ";" + roots[1]};
    std::set<std::string> loadable;  // full paths of the valid image files
    std::vector<std::string> cacheNames, directNames;
    const std::vector<std::string> fileNames = {
        "icons/a.png",   "icons/c.bmp", "icons/large/b.png", "d.png",
        "icons/bad.png", "icons",       "missing.png",       ""};
    static constexpr const char* searchNames[] = {"a", "a.png", "b",       "c.bmp",
                                                  "d", "bad",   "missing", ""};
    static constexpr const char* folders[] = {"icons", "icons/large", "", "nothere"};
    std::set<std::string> verifiedNames;

    std::mt19937 rng;
    KYRUtCacheModel model;
    std::string doing;
};

TEST_F(CacheModelTest, RandomSequencesOfEveryOperationMatchTheModel) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("replay with KYRUT_MODEL_SEED=" + std::to_string(seed));
    rng.seed(seed);
    for (int step = 1; step <= kSteps; ++step) {
        doing.clear();
        Step();
        // A failed ASSERT in a helper leaves only that helper, so the test has to look for it
        // here. It stops at the first one, since library and model have parted and later steps
        // would say nothing.
        if (!HasFatalFailure()) Verify();
        if (HasFatalFailure()) FAIL() << "at step " << step << ": " << doing;
    }

    // Cleared, the cache holds nothing: each image has the test's references only.
    Clear();
    ASSERT_NO_FATAL_FAILURE(Verify());
    for (XOBPixelImage* image : model.Held()) {
        // The count is read once, while the image is sure to live; three references must give 2, 1
        // and 0, and the image may not be touched after the last release.
        for (unsigned long left = RefCount(image); left > 0; --left) {
            ASSERT_EQ(image->Release(), model.Release(image));
        }
    }
}

}  // namespace
