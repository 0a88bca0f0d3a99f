// CommaLocale.h: sets, for one test, a process locale whose decimal separator is a comma.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

class CommaLocale {
public:
    CommaLocale()
    {
        if (Use("de_DE.UTF-8"))
            return;
        // Not generated on this machine: compile it into a folder of our own.
        const std::string command = "localedef -i de_DE -f UTF-8 " + dir_.Path() +
                                    "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", dir_.Path().c_str(), 1);
            Use("de_DE.UTF-8");
        }
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return active_; }

private:
    bool Use(const char* name)
    {
        active_ = std::setlocale(LC_ALL, name) != nullptr &&
                  std::localeconv()->decimal_point == std::string(",");
        return active_;
    }

    TempDir dir_;
    bool active_ = false;
};
