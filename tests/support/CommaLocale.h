// CommaLocale.h: a locale whose decimal separator is a comma, for a process of its own to
// start in; compiled into a folder of ours where the machine has not generated it.
#pragma once

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
    {
        available_ = HasComma("");
        if (available_)
            return;
        const std::string command = "localedef -i de_DE -f UTF-8 " + dir_.Path() + "/" + kName +
                                    " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            environment_.push_back("LOCPATH=" + dir_.Path());
        available_ = HasComma(dir_.Path());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Available() const { return available_; }
    // What a process's environment needs for setlocale(LC_ALL, kName) to find it.
    const std::vector<std::string>& Environment() const { return environment_; }

    // In the process that is to use it: switches the whole process to it.
    static bool Use() { return setlocale(LC_ALL, kName) != nullptr && *nl_langinfo(RADIXCHAR) == ','; }

private:
    // Whether the locale loads, from the system's folder or from `folder`, with a comma.
    static bool HasComma(const std::string& folder)
    {
        const char* saved = std::getenv("LOCPATH");
        const std::string kept = saved != nullptr ? saved : "";
        if (!folder.empty())
            setenv("LOCPATH", folder.c_str(), 1);
        locale_t locale = newlocale(LC_ALL_MASK, kName, locale_t(0));
        const bool comma = locale != locale_t(0) && *nl_langinfo_l(RADIXCHAR, locale) == ',';
        if (locale != locale_t(0))
            freelocale(locale);
        if (saved != nullptr)
            setenv("LOCPATH", kept.c_str(), 1);
        else
            unsetenv("LOCPATH");
        return comma;
    }

    TempDir dir_;
    std::vector<std::string> environment_;
    bool available_ = false;
};
