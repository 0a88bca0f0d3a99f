// ToolProcess.h: what the point file tools set up in their process before any work.
#pragma once

// Makes a write past the file size limit fail like any other failed write (EFBIG), where
// the system would otherwise end the process at once, leaving a cut-off output behind.
void PrepareToolProcess();
