// Launch.cpp: process start-up, before main and before anything else opens a file:
// standard streams made valid, SIGPIPE and SIGXFSZ ignored, GLib's messages kept off
// standard error (but for the diagnostic), and the launch arguments taken.
#include "platform/linux/Launch.h"

#include <cstdio>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>

#include "platform/linux/Diagnostic.h"

namespace {

// The process's argv, or the arguments a test set and the pointers into them.
struct Arguments {
    std::span<char*> given;
    std::vector<std::string> set;
    std::vector<char*> set_pointers;
};

// The field that marks the launch's message.
constexpr char kLaunchField[] = "quessel:launch";

Arguments& TheArguments()
{
    static Arguments arguments;
    return arguments;
}

// A closed standard stream would hand its number to the next file opened: a point
// file could then receive the trace.
void MakeStandardStreamsValid()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

// GLib's messages are dropped unless the user asked for the diagnostic; then each goes to
// standard error as one line, those GLib's own writer would drop (debug, info) left out.
void WriteGLibMessage(const char* domain, GLogLevelFlags level, std::string_view message)
{
    if (!DiagnosticWanted() || g_log_writer_default_would_drop(level, domain))
        return;
    while (!message.empty() && message.back() == '\n')
        message.remove_suffix(1);
    WriteDiagnostic(domain != nullptr ? domain : "GLib", message);
}

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    const char* domain = nullptr;
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        if (key == "GLIB_DOMAIN")
            domain = value;
        else if (key == "MESSAGE" && value != nullptr)
            message = fields[i].length < 0 ? std::string_view(value)
                                           : std::string_view(value, std::size_t(fields[i].length));
    }
    WriteGLibMessage(domain, level, message);
    return G_LOG_WRITER_HANDLED;
}

void WriteOldStyleLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    WriteGLibMessage(domain, level, message != nullptr ? message : "");
}

void WritePrintErr(const gchar* text)
{
    WriteGLibMessage(nullptr, G_LOG_LEVEL_MESSAGE, text);
}

// g_print's text would go into the trace: never printed.
void DiscardPrint(const gchar*) {}

// glibc hands every constructor the process's arguments.
__attribute__((constructor(101))) void StartProcess(int argc, char** argv, char**)
{
    MakeStandardStreamsValid();
    // Room for one entry's whole trace (about 92 KB), which goes out in one write; a
    // terminal still gets it line by line.
    static char trace_buffer[128 * 1024];
    setvbuf(stdout, trace_buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof trace_buffer);
    signal(SIGPIPE, SIG_IGN);
    // A write past the file size limit then fails with EFBIG, like any other failed write.
    signal(SIGXFSZ, SIG_IGN);
    g_log_set_writer_func(WriteLog, nullptr, nullptr);
    g_log_set_default_handler(WriteOldStyleLog, nullptr);
    // g_printerr and g_print, which GIO uses for a module that fails to load.
    g_set_printerr_handler(WritePrintErr);
    g_set_print_handler(DiscardPrint);
    TheArguments().given = std::span<char*>(argv, std::size_t(argc));
}

}  // namespace

std::span<char*> LaunchArguments()
{
    return TheArguments().given;
}

BMessage LaunchMessage()
{
    BMessage launch(B_ARGV_RECEIVED);
    launch.AddInt32(kLaunchField, 1);
    return launch;
}

bool IsLaunchMessage(const BMessage& message)
{
    int32 mark = 0;
    return message.what == B_ARGV_RECEIVED && message.FindInt32(kLaunchField, 0, &mark) == B_OK;
}

void SetLaunchArguments(std::vector<std::string> arguments)
{
    Arguments& kept = TheArguments();
    kept.set = std::move(arguments);
    kept.set_pointers.clear();
    for (std::string& argument : kept.set)
        kept.set_pointers.push_back(argument.data());
    kept.set_pointers.push_back(nullptr);
    kept.given = std::span<char*>(kept.set_pointers.data(), kept.set.size());
}
