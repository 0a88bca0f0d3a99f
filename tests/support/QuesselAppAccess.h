// QuesselAppAccess.h: reaches the application's conversion job, for tests and benchmarks.
#pragma once

#include "App.h"

class QuesselAppAccess {
public:
    static status_t MakeTrelvix(entry_ref& ref) { return QuesselApp::MakeTrelvix(ref); }
};
