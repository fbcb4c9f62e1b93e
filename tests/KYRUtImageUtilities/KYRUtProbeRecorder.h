/*
 * Registers itself as the file probe observer and keeps the probed paths in order; recorders must
 * not overlap, since the destructor sets the observer to null instead of restoring an earlier one.
 */
#ifndef KYRUT_PROBE_RECORDER_H
#define KYRUT_PROBE_RECORDER_H

#include <string>
#include <vector>

#include "XOBFileProbe.h"

// Records every file probe of one kind while it lives.
class KYRUtProbeRecorder {
public:
    explicit KYRUtProbeRecorder(XOBFileProbeKind kind) : mKind(kind) {
        XOBSetFileProbeObserver(&Record, this);
    }
    ~KYRUtProbeRecorder() { XOBSetFileProbeObserver(nullptr, nullptr); }
    // The observer holds this object's address, and a copy's destructor would end the recording of
    // the original.
    KYRUtProbeRecorder(const KYRUtProbeRecorder&) = delete;
    KYRUtProbeRecorder& operator=(const KYRUtProbeRecorder&) = delete;

    const std::vector<std::string>& Paths() const { return mPaths; }
    void Reset() { mPaths.clear(); }

private:
    static void Record(const char* path, XOBFileProbeKind kind, XOBFileProbeAnswer, void* context) {
        auto* self = static_cast<KYRUtProbeRecorder*>(context);
        if (kind == self->mKind) self->mPaths.emplace_back(path);
    }

    XOBFileProbeKind mKind;
    std::vector<std::string> mPaths;
};

#endif
