/*
 * Gives the detached-iterator code its own text and leaves every other code to the base class.
 */
#include "KYRUtError.h"

const char* KYRUtError::GetMessageText() const noexcept {
    switch (GetCode()) {
        case KYRUT_E_DETACHED_ITERATOR:
            return "Iterator used after its item was removed from the container";
        default:
            return XOBError::GetMessageText();
    }
}

KYRUtError::~KYRUtError() = default;
