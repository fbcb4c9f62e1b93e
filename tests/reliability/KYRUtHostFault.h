#ifndef KYRUT_HOST_FAULT_H
#define KYRUT_HOST_FAULT_H

#include <cstddef>

class XOBPixelImage;

// An XOBError that a host service raises on purpose, with a code no real
// service gives, so that a test can tell it from any other.
constexpr long kInjectedFailure = static_cast<long>(0x8004F00DUL);

// Makes one host service fail on purpose. The test program defines the service
// itself, so that the library's calls reach it instead of the host's (symbol
// interposition: the library calls the host through its PLT); the definition
// forwards to the host's own unless a failure is due.
class KYRUtHostFault {
public:
    // The `call`-th call from now (1: the next) raises kInjectedFailure.
    void ThrowOnCall(int call) {
        mCallsLeft = call;
        mFired = false;
    }
    void Disarm() { mCallsLeft = 0; }
    // Whether the armed failure was raised: proof that the interposition works.
    bool Fired() const { return mFired; }

    // For the interposing definition: counts the call and tells whether it fails.
    bool FailsNow() {
        if (mCallsLeft == 0 || --mCallsLeft > 0) return false;
        mFired = true;
        return true;
    }

private:
    int mCallsLeft = 0;
    bool mFired = false;
};

// XOBPixelImage::CreateFromFile: raises before loading anything.
extern KYRUtHostFault gCreateFromFileFault;
// KYRUtPathServices::GetGraphicPaths: fills the caller's list, then raises, so
// that the list must be released on the way out.
extern KYRUtHostFault gGetGraphicPathsFault;

// Keeps a reference of its own to every image that CreateFromFile gives while
// it lives, so that a test can see whether anyone else still holds it: an image
// of which the witness holds the only reference was given up; one with more,
// after the call failed, was leaked.
class KYRUtLoadWitness {
public:
    static constexpr std::size_t kCapacity = 8;  // fixed: recording must not allocate

    KYRUtLoadWitness();
    ~KYRUtLoadWitness();  // gives up the witness's references
    KYRUtLoadWitness(const KYRUtLoadWitness&) = delete;
    KYRUtLoadWitness& operator=(const KYRUtLoadWitness&) = delete;

    std::size_t Count() const { return mCount; }
    XOBPixelImage* operator[](std::size_t index) const { return mImages[index]; }

    // For the interposing definition.
    static void Record(XOBPixelImage* image);

private:
    XOBPixelImage* mImages[kCapacity] = {};
    std::size_t mCount = 0;
};

#endif
