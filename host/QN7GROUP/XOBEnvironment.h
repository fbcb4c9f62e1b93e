#ifndef XOB_ENVIRONMENT_H
#define XOB_ENVIRONMENT_H

#include "QN7GROUPExport.h"

/// The value of the process environment variable `name`, or null when it is
/// unset (or `name` is null). The text is the host's: the caller does not free
/// it, and it stays valid until a call for the same name, from any thread,
/// finds the variable's value changed.
QN7GROUP_EXPORT const char* XOBGetOfficialVariable(const char* name);

#endif
