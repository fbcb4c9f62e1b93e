#ifndef XOB_RESULT_H
#define XOB_RESULT_H

#include <cstdint>

// Result codes of the host framework, held in a long: 0 is success, failures
// are negative. Each failure code is the 32-bit value written beside it, with
// its sign carried into the long, so `if (result < 0)` and XOB_FAILED hold on
// every platform while the low 32 bits keep the familiar value.
#ifndef S_OK
#define S_OK 0L
#endif
#ifndef E_FAIL
#define E_FAIL static_cast<long>(static_cast<std::int32_t>(0x80004005u))
#endif
#define XOB_E_INVALIDARG static_cast<long>(static_cast<std::int32_t>(0x80070057u))
#define XOB_E_BOUNDS static_cast<long>(static_cast<std::int32_t>(0x8000000Bu))
#define XOB_E_NOTFOUND static_cast<long>(static_cast<std::int32_t>(0x80070002u))
#define XOB_E_PATHTOOLONG static_cast<long>(static_cast<std::int32_t>(0x800700CEu))

/// Whether a result code reports a failure or a success.
#define XOB_FAILED(result) (static_cast<long>(result) < 0)
#define XOB_SUCCEEDED(result) (static_cast<long>(result) >= 0)

#endif
