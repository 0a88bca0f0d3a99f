// Errors.cpp: errno values to status codes, in this one place.
#include "platform/SupportDefs.h"

status_t StatusFromErrno(int error)
{
    // Linux errno values are below 4096; anything else is no errno at all.
    if (error <= 0 || error >= 4096)
        return B_ERROR;
    return -error;
}
