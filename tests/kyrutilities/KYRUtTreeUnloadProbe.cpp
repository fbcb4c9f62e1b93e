// A library that keeps a map for its whole life, as the image library keeps
// its cache, and runs every kind of map operation once.

#include "KYRUtImagePtr.h"
#include "KYRUtTree.h"
#include "XOBError.h"
#include "XOBUnicodeString.h"

namespace {

KYRUtTreeMap<XOBUnicodeString, KYRUtImagePtr> gMap;

}  // namespace

extern "C" __attribute__((visibility("default"))) int KYRUtTreeUnloadProbeRun() {
    gMap["a"] = nullptr;
    gMap["b"] = nullptr;
    auto it = gMap.Find("a");
    if (it == gMap.End() || it->mValue != nullptr) return 0;
    gMap.Erase(it);
    try {
        (void)it->mValue;
        return 0;
    } catch (const XOBException&) {
    }
    for (auto step = gMap.Begin(); step != gMap.End(); ++step) step->mValue = nullptr;
    gMap.Clear();
    return gMap.Begin() == gMap.End() ? 1 : 0;
}
