#ifndef KYRUT_CACHE_MODEL_H
#define KYRUT_CACHE_MODEL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class XOBPixelImage;

// What the image cache must hold: its entries by name, the references that the
// test itself holds, and the number of the next generated name. An image's
// reference count is the test's references plus one per entry that holds it;
// an image whose count reaches 0 is gone and forgotten. Images are told apart
// by address only: the model never touches them.
class KYRUtCacheModel {
public:
    using Entries = std::map<std::string, XOBPixelImage*>;

    const Entries& Cached() const { return mEntries; }
    XOBPixelImage* Find(const std::string& name) const {
        const auto entry = mEntries.find(name);
        return entry == mEntries.end() ? nullptr : entry->second;
    }
    std::uint32_t Counter() const { return mCounter; }
    void SetCounter(std::uint32_t counter) { mCounter = counter; }

    // Every image alive, with the count it must have.
    std::map<XOBPixelImage*, unsigned long> Expected() const {
        std::map<XOBPixelImage*, unsigned long> counts(mHeld.begin(), mHeld.end());
        for (const auto& entry : mEntries) ++counts[entry.second];
        return counts;
    }
    bool Knows(XOBPixelImage* image) const { return Expected().count(image) != 0; }
    // The images of which the test holds at least one reference.
    std::vector<XOBPixelImage*> Held() const {
        std::vector<XOBPixelImage*> held;
        for (const auto& image : mHeld) held.push_back(image.first);
        return held;
    }

    void Hold(XOBPixelImage* image) { ++mHeld[image]; }
    // Gives up one of the test's references; the count the image is left with.
    unsigned long Release(XOBPixelImage* image) {
        if (--mHeld[image] == 0) mHeld.erase(image);
        const auto counts = Expected();
        const auto count = counts.find(image);
        return count == counts.end() ? 0 : count->second;
    }

    // Storing under a name that is taken, or storing null, changes nothing.
    void Store(XOBPixelImage* image, const std::string& name) {
        if (image) mEntries.emplace(name, image);
    }
    // The next number whose name is free, counting on past the taken ones; ""
    // and no number used up for a null image.
    std::string StoreGenerated(XOBPixelImage* image) {
        if (!image) return "";
        std::string name;
        do {
            name = std::to_string(mCounter++);
        } while (mEntries.count(name));
        mEntries.emplace(name, image);
        return name;
    }
    void Remove(const std::string& name) { mEntries.erase(name); }
    void Clear() { mEntries.clear(); }

private:
    Entries mEntries;
    std::map<XOBPixelImage*, unsigned long> mHeld;  // only images with a reference held
    std::uint32_t mCounter = 0;
};

#endif
