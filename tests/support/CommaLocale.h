// CommaLocale.h: a locale whose decimal separator is a comma, for a process of its own to
// start in; compiled into a folder of ours where the machine has not generated it.
#pragma once

#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
    {
        available_ = InstalledWithComma();
        if (available_)
            return;
        // The process that uses it checks the comma: with LOCPATH set, glibc's loader
        // keeps a copy of the path, which the sanitizers would take for a leak here.
        const std::string command = "localedef -i de_DE -f UTF-8 " + dir_.Path() + "/" + kName +
                                    " >/dev/null 2>&1";
        available_ = std::system(command.c_str()) == 0;
        if (available_)
            environment_.push_back("LOCPATH=" + dir_.Path());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Available() const { return available_; }
    // What a process's environment needs for setlocale(LC_ALL, kName) to find it.
    const std::vector<std::string>& Environment() const { return environment_; }

    // Runs the current test again in a fresh process of this test program, with `variable`
    // naming a file; the test, finding it set, is to switch to the locale first thing
    // (Use) and write its output there. Returns that output.
    std::string OutputOfThisTestInIt(const char* variable) const
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter =
            std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const TempDir dir;
        RunOptions options;
        options.environment = environment_;
        options.environment.push_back(std::string(variable) + "=" + (dir / "output"));
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const RunResult run = RunProgram({self, filter}, options);
        EXPECT_EQ(run.status, 0) << run.out;
        return Read(dir / "output");
    }

    // In the process that is to use it: switches the whole process to it.
    static bool Use() { return setlocale(LC_ALL, kName) != nullptr && *nl_langinfo(RADIXCHAR) == ','; }

private:
    // Whether the system has the locale, with a comma.
    static bool InstalledWithComma()
    {
        locale_t locale = newlocale(LC_ALL_MASK, kName, locale_t(0));
        const bool comma = locale != locale_t(0) && *nl_langinfo_l(RADIXCHAR, locale) == ',';
        if (locale != locale_t(0))
            freelocale(locale);
        return comma;
    }

    TempDir dir_;
    std::vector<std::string> environment_;
    bool available_ = false;
};
