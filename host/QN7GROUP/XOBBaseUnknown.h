#ifndef XOB_BASE_UNKNOWN_H
#define XOB_BASE_UNKNOWN_H

#include <atomic>
#include <cstddef>

#include "QN7GROUPExport.h"

/// Base of every reference-counted framework object. An object starts with one
/// reference, owned by whoever created it; AddRef and Release return the new
/// count, and the object deletes itself when Release brings the count to 0.
/// The destructor is protected: Release is the only way an object ends.
class QN7GROUP_EXPORT XOBBaseUnknown {
public:
    XOBBaseUnknown() noexcept : mRefCount(1) {}
    XOBBaseUnknown(const XOBBaseUnknown&) = delete;
    XOBBaseUnknown& operator=(const XOBBaseUnknown&) = delete;

    virtual unsigned long AddRef() noexcept;
    virtual unsigned long Release() noexcept;

    /// Framework objects come from the framework's own allocation.
    static void* operator new(std::size_t byteCount);
    static void operator delete(void* memory) noexcept;

protected:
    virtual ~XOBBaseUnknown();

private:
    std::atomic<unsigned long> mRefCount;
};

#endif
