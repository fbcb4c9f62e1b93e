#ifndef KYRUT_ERROR_H
#define KYRUT_ERROR_H

#include <cstdint>

#include "KYRUtGeneralExport.h"
#include "XOBError.h"

/// Codes of the utilities' errors: failures, negative like the framework's
/// (XOBResult.h), their low 32 bits the value written.
enum ValidErrors_e : long {
    /// An iterator whose item has gone away was used to reach an item.
    KYRUT_E_DETACHED_ITERATOR = static_cast<long>(static_cast<std::int32_t>(0x80000001u)),
};

/// The utilities' error: an XOBError whose message comes from the utilities'
/// own table. Create with new and raise with Throw, like every XOBError.
class KYRUT_GENERAL_EXPORT KYRUtError : public XOBError {
public:
    explicit KYRUtError(ValidErrors_e code) noexcept : XOBError(code) {}

    const char* GetMessageText() const noexcept override;

protected:
    ~KYRUtError() override;
};

#endif
