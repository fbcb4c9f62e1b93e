#ifndef KYRUT_FAULT_TEST_H
#define KYRUT_FAULT_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"

// A small cache and graphic path from which every fault test starts, and a
// description of the cache that tells whether an operation changed it.
class KYRUtFaultTest : public ::testing::Test {
public:
    // What the cache holds under every name an operation here can touch, and
    // the reference count of every image: the test's own three by name, any
    // other by its count alone.
    using State = std::vector<std::string>;

protected:
    void SetUp() override {
        openPath = tree.AddFile("app/icons/open.png", kyrut_test::MakePng(4, 2));
        closePath = tree.AddFile("theme/icons/large/close.png", kyrut_test::MakePng(3, 3));
        tree.AddFile("theme/icons/large/open.bmp", kyrut_test::MakeBmp(2, 2));
        observed = {
            "a",      "twice",  "b", "c", "0", "1", "2", "icons/open.png", "icons/large/close.png",
            openPath, closePath};
    }
    void TearDown() override {
        KYRUtImageUtils::ClearImageCache();
        for (XOBPixelImage* image : {a, b, c}) EXPECT_EQ(image->Release(), 0u);
    }

    // The start: a under two names, b under a name and under the path at which
    // a search finds open.png, so that search is a cache hit; c not cached.
    void Reset() {
        KYRUtImageUtils::ClearImageCache();
        gKYRUtImageCounter = 0;
        KYRUtImageUtils::StoreImage(a, "a");
        KYRUtImageUtils::StoreImage(a, "twice");
        KYRUtImageUtils::StoreImage(b, "b");
        KYRUtImageUtils::StoreImage(b, openPath.c_str());
    }

    std::string Describe(XOBPixelImage* image) const {
        if (!image) return "-";
        if (image == a) return "a";
        if (image == b) return "b";
        if (image == c) return "c";
        return "another image with " + std::to_string(RefCount(image)) + " references";
    }
    State Observe() const {
        State state;
        for (const std::string& name : observed) {
            XOBPixelImage* image = KYRUtImageUtils::GetImage(name.c_str());
            if (image) image->Release();
            state.push_back(name + ": " + Describe(image));
        }
        for (XOBPixelImage* image : {a, b, c}) {
            state.push_back(Describe(image) + " has " + std::to_string(RefCount(image)));
        }
        return state;
    }
    // How many observed names hold `image`.
    unsigned long EntriesHolding(XOBPixelImage* image) const {
        unsigned long entries = 0;
        for (const std::string& name : observed) {
            XOBPixelImage* cached = KYRUtImageUtils::GetImage(name.c_str());
            if (cached) cached->Release();
            if (cached == image) ++entries;
        }
        return entries;
    }

    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app") + ";" + tree.Path("theme")};
    std::string openPath, closePath;
    std::vector<std::string> observed;
    XOBPixelImage* a = new XOBPixelImage(1, 1);
    XOBPixelImage* b = new XOBPixelImage(2, 2);
    XOBPixelImage* c = new XOBPixelImage(3, 3);
};

#endif
