#ifndef XOB_RESULT_H
#define XOB_RESULT_H

// Result codes of the host framework: 0 is success, values with the top bit set
// are failures.
#ifndef S_OK
#define S_OK 0L
#endif
#ifndef E_FAIL
#define E_FAIL static_cast<long>(0x80004005UL)
#endif
#define XOB_E_INVALIDARG static_cast<long>(0x80070057UL)
#define XOB_E_BOUNDS static_cast<long>(0x8000000BUL)
#define XOB_E_NOTFOUND static_cast<long>(0x80070002UL)
#define XOB_E_PATHTOOLONG static_cast<long>(0x800700CEUL)

#endif
