/*
 * Maps error codes to fixed texts and carries a reference-counted error through C++ exceptions.
 * Throw records where the error was raised, then throws an XOBException pointing at the object
 * itself, not at a copy.
 */
#include "XOBError.h"

#include "XOBResult.h"

const char* XOBError::GetMessageText() const noexcept {
    switch (mCode) {
        case E_FAIL:
            return "Unspecified failure";
        case XOB_E_INVALIDARG:
            return "Invalid argument";
        case XOB_E_BOUNDS:
            return "Position out of range";
        case XOB_E_NOTFOUND:
            return "Not found";
        case XOB_E_PATHTOOLONG:
            return "Path too long";
        default:
            return "Unknown framework error";
    }
}

void XOBError::Throw(const char* sourceFile, int sourceLine, void* data) {
    mSourceFile = sourceFile ? sourceFile : "";
    mSourceLine = sourceLine;
    mData = data;
    throw XOBException(this);
}

XOBError::~XOBError() = default;

XOBException::XOBException(const XOBException& other) noexcept
    : std::exception(other), mError(other.mError) {
    // Every copy holds a reference of its own, which its destructor gives back, so the error
    // outlives a copy that is destroyed early.
    mError->AddRef();
}

// Retains before it releases, so assigning an exception to itself is safe.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): see above
XOBException& XOBException::operator=(const XOBException& other) noexcept {
    other.mError->AddRef();
    mError->Release();
    mError = other.mError;
    return *this;
}

XOBException::~XOBException() { mError->Release(); }
