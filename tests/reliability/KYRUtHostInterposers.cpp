// Definitions of host services that take the place of the host's own for the
// whole test program: the dynamic linker binds the library's calls to the
// program's definitions first. Each forwards to the next definition in load
// order, the host's, unless its fault is due.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "KYRUtHostFault.h"
#include "KYRUtPathServices.h"
#include "XOBError.h"
#include "XOBPixelImage.h"

KYRUtHostFault gCreateFromFileFault;
KYRUtHostFault gGetGraphicPathsFault;

namespace {

KYRUtLoadWitness* gWitness = nullptr;

template <class Function>
Function HostDefinition(const char* symbol) {
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "host symbol %s not found: %s\n", symbol, dlerror());
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

}  // namespace

KYRUtLoadWitness::KYRUtLoadWitness() { gWitness = this; }

KYRUtLoadWitness::~KYRUtLoadWitness() {
    gWitness = nullptr;
    for (std::size_t i = 0; i < mCount; ++i) mImages[i]->Release();
}

void KYRUtLoadWitness::Record(XOBPixelImage* image) {
    if (!gWitness || !image) return;
    if (gWitness->mCount == kCapacity) std::abort();
    image->AddRef();
    gWitness->mImages[gWitness->mCount++] = image;
}

XOBPixelImage* XOBPixelImage::CreateFromFile(const XOBString& path, XOBReadOnlyState state,
                                             int flags) {
    using Host = XOBPixelImage* (*)(const XOBString&, XOBReadOnlyState, int);
    static const Host host =
        HostDefinition<Host>("_ZN13XOBPixelImage14CreateFromFileERK9XOBString16XOBReadOnlyStatei");
    if (gCreateFromFileFault.FailsNow()) XOB_THROW_ERROR(kInjectedFailure);
    XOBPixelImage* image = host(path, state, flags);
    KYRUtLoadWitness::Record(image);
    return image;
}

void KYRUtPathServices::GetGraphicPaths(XOBListValXOBUnicodeString& folders) {
    using Host = void (*)(XOBListValXOBUnicodeString&);
    static const Host host = HostDefinition<Host>(
        "_ZN17KYRUtPathServices15GetGraphicPathsER26XOBListValXOBUnicodeString");
    host(folders);
    if (gGetGraphicPathsFault.FailsNow()) XOB_THROW_ERROR(kInjectedFailure);
}
