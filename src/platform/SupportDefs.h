// SupportDefs.h: the platform's integer types and status codes.
#pragma once

#include <cerrno>
#include <cstdint>

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using uint8 = std::uint8_t;
using status_t = int32;

// An errno value e is the status -e, and each named code is the errno it stands for,
// so the two share one space without colliding. B_ERROR lies below every errno.
enum : status_t {
    B_OK = 0,
    B_ERROR = -4096,
    B_NAME_NOT_FOUND = -4097,
    B_BAD_INDEX = -4098,
    B_BAD_TYPE = -4099,
    B_BAD_VALUE = -EINVAL,
    B_NO_MEMORY = -ENOMEM,
    B_ENTRY_NOT_FOUND = -ENOENT,
    B_PERMISSION_DENIED = -EACCES,
    B_NAME_TOO_LONG = -ENAMETOOLONG,
    B_NOT_A_DIRECTORY = -ENOTDIR,
    B_IS_A_DIRECTORY = -EISDIR,
    B_FILE_EXISTS = -EEXIST,
    B_DEVICE_FULL = -ENOSPC,
    B_READ_ONLY_DEVICE = -EROFS,
    B_IO_ERROR = -EIO,
    B_UNSUPPORTED = -ENOTSUP,
};

// The status of a failure reported through errno.
status_t StatusFromErrno(int error);
