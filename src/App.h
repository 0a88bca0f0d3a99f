// App.h: Quessel's application object, which converts each entry it is handed into a point file.
#pragma once

#include "platform/Application.h"
#include "platform/Entry.h"

class QuesselApp : public BApplication {
public:
    QuesselApp();
    ~QuesselApp() override;

    bool QuitRequested() override;
    void ArgvReceived(int32 argc, char** argv) override;
    void RefsReceived(BMessage* msg) override;

private:
    friend class QuesselAppAccess;  // tests and benchmarks of the conversion job

    // Writes the entry's icon as a point file beside it, typed "text/plain".
    static status_t MakeTrelvix(entry_ref& ref);
};
