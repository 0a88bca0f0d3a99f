// quessel.cpp: the entry point; the platform hands the launch to the application's loop.
#include "App.h"

int main(int, char**)
{
    {
        QuesselApp app;
        app.Run();
    }
    return 0;
}
