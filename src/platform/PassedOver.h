// PassedOver.h: why an entry got no point file, told to a user who asks.
#pragma once

#include <string>

#include "platform/SupportDefs.h"

// The status in words, the same in every locale: "Permission denied" for
// B_PERMISSION_DENIED, each errno as the C library words it untranslated.
std::string StatusText(status_t status);

// Where the user asked for the diagnostic (QUESSEL_DIAGNOSE, read at each call), writes
// "quessel: ENTRY: passed over: REASON" and a line feed on standard error, the entry's
// control bytes and backslashes escaped so that it stays one line; otherwise nothing.
void ReportPassedOver(const char* entry, status_t status);
