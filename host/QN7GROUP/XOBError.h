#ifndef XOB_ERROR_H
#define XOB_ERROR_H

#include <exception>

#include "QN7GROUPExport.h"
#include "XOBBaseUnknown.h"

/// A framework error: a code, and after Throw the source file and line that
/// raised it. Errors are created with new (one reference, the creator's) and
/// raised with Throw, which hands that reference to the XOBException it throws.
class QN7GROUP_EXPORT XOBError : public XOBBaseUnknown {
public:
    explicit XOBError(long code) noexcept : mCode(code) {}

    long GetCode() const noexcept { return mCode; }
    const char* GetSourceFile() const noexcept { return mSourceFile; }
    int GetSourceLine() const noexcept { return mSourceLine; }
    void* GetData() const noexcept { return mData; }

    /// The error table's text for the code; never null.
    virtual const char* GetMessageText() const noexcept;

    /// Records where the error was raised and throws XOBException, which takes
    /// over the creator's reference. `sourceFile` must outlive the error (a
    /// string literal, as every caller passes).
    [[noreturn]] virtual void Throw(const char* sourceFile, int sourceLine, void* data);

protected:
    ~XOBError() override;

private:
    long mCode;
    const char* mSourceFile = "";
    int mSourceLine = 0;
    void* mData = nullptr;
};

/// The exception that Throw raises. Every copy holds one reference to the error
/// and the last copy to go releases it, caught or not.
class QN7GROUP_EXPORT XOBException : public std::exception {
public:
    /// Adopts the caller's reference to `error`, which must not be null.
    explicit XOBException(XOBError* error) noexcept : mError(error) {}
    XOBException(const XOBException& other) noexcept;
    XOBException& operator=(const XOBException& other) noexcept;
    ~XOBException() override;

    XOBError* GetError() const noexcept { return mError; }  // not AddRef'ed
    const char* what() const noexcept override { return mError->GetMessageText(); }

private:
    XOBError* mError;
};

/// Raises a new XOBError with `code` at the caller's source line.
#define XOB_THROW_ERROR(code) (new XOBError(code))->Throw(__FILE__, __LINE__, nullptr)

#endif
