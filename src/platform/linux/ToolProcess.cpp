// ToolProcess.cpp: the point file tools' process set-up on Linux.
#include "platform/ToolProcess.h"

#include <csignal>

void PrepareToolProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
