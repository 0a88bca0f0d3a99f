// Diagnostic.cpp: the opt-in report of entries passed over and of GLib's messages.
#include "platform/linux/Diagnostic.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/PassedOver.h"
#include "platform/linux/EscapedText.h"

// Builds one-line reports and writes them to standard error. ReportPassedOver checks
// DiagnosticWanted, then passes the entry and the words of StatusText to WriteDiagnostic.
// WriteDiagnostic does not look at the variable itself, so a direct caller checks first.
bool DiagnosticWanted()
{
    const char* value = std::getenv(kDiagnoseVariable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void WriteDiagnostic(std::string_view subject, std::string_view text)
{
    std::string line = program_invocation_short_name;
    line += ": ";
    AppendEscaped(line, subject);
    line += ": ";
    AppendEscaped(line, text);
    // Added after the escaping, which would have turned it into \x0a.
    line += '\n';
    // One write, so that lines of other threads (GLib's) cannot cut into it.
    std::size_t written = 0;
    // A partial write resumes at the first unsent byte and EINTR retries; any other failure drops
    // the rest.
    while (written < line.size()) {
        const ssize_t done = write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        written += std::size_t(done);
    }
}

std::string StatusText(status_t status)
{
    switch (status) {
    // These four lie at or below -4096, outside the errno range, so they need words here.
    case B_ERROR:
        return "Failed";
    case B_NAME_NOT_FOUND:
        return "Name not found";
    case B_BAD_INDEX:
        return "Index out of range";
    case B_BAD_TYPE:
        return "Not a regular file";
    default:
        break;
    }
    // strerrordesc_np is strerror's text before translation.
    const char* words = status < 0 && status > B_ERROR ? strerrordesc_np(-status) : nullptr;
    // -13 looks up errno 13; 0, positive values and unknown errnos show their number, as "Status
    // 5".
    return words != nullptr ? words : "Status " + std::to_string(status);
}

void ReportPassedOver(const char* entry, status_t status)
{
    if (DiagnosticWanted())
        WriteDiagnostic(entry, "passed over: " + StatusText(status));
}
