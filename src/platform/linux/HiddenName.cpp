// HiddenName.cpp: marked hidden names, the writer's mark from /proc, and the removal of
// strays whose writer is gone.
#include "platform/linux/HiddenName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/linux/FileSystem.h"

namespace {

// Six random letters end every hidden name.
constexpr std::size_t kRandomLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kLetterCount = sizeof kLetters - 1;
// The host part of a mark: a 64-bit hash in hex.
constexpr std::size_t kHostDigits = 16;
// The most of a /proc file that is read; a stat line is far shorter.
constexpr std::size_t kProcFileLimit = 4096;
// A stat line's start time is its field 22: the 20th after the command's ')', counting
// the state (field 3) as the first.
constexpr int kFieldsBeforeStartTime = 19;

// Unpredictable enough that a neighbour cannot keep taking the names first; O_EXCL and
// link's refusal to replace make a taken name harmless anyway.
std::uint64_t NextRandom()
{
    static std::uint64_t state = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return std::uint64_t(now.tv_sec) << 30 ^ std::uint64_t(now.tv_nsec) ^
               std::uint64_t(getpid()) << 44;
    }();
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text)
        hash = (hash ^ std::uint8_t(c)) * 0x100000001b3u;
    return hash;
}

// A small file of /proc, whole; none with errno set when it cannot be read.
std::optional<std::string> ReadProcFile(FileSystem& files, const std::string& path)
{
    const int fd = files.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::string text(kProcFileLimit, '\0');
    std::size_t done = 0;
    ssize_t got = 0;
    while (done < text.size()) {
        got = files.Read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    const int read_errno = errno;
    files.Close(fd);
    errno = read_errno;
    if (got < 0)
        return std::nullopt;
    text.resize(done);
    return text;
}

template <class Number>
bool ParseWhole(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The pid and start time in a /proc/PID/stat line: "PID (COMMAND) STATE ...", where the
// command may hold spaces and parentheses itself.
struct Process {
    unsigned long pid = 0;
    unsigned long long start = 0;
};

std::optional<Process> ParseStat(std::string_view line)
{
    Process process;
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        !ParseWhole(line.substr(0, open), process.pid))
        return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    for (int field = 0; field <= kFieldsBeforeStartTime; ++field) {
        if (rest.empty() || rest[0] != ' ')
            return std::nullopt;
        rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        if (field == kFieldsBeforeStartTime)
            return ParseWhole(rest.substr(0, end), process.start) ? std::optional(process)
                                                                 : std::nullopt;
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

// This process as /proc names it (its pid there, in the pid namespace /proc belongs to)
// and the host part of its mark.
struct Writer {
    std::string host;
    Process process;
};

std::optional<Writer> ReadWriter(FileSystem& files)
{
    const std::optional<std::string> boot = ReadProcFile(files, "/proc/sys/kernel/random/boot_id");
    const std::optional<std::string> stat = ReadProcFile(files, "/proc/self/stat");
    struct stat pids;
    if (!boot || boot->empty() || !stat || files.Stat("/proc/self/ns/pid", &pids) != 0)
        return std::nullopt;
    const std::optional<Process> process = ParseStat(*stat);
    if (!process)
        return std::nullopt;
    char host[kHostDigits + 1];
    std::snprintf(host, sizeof host, "%016llx",
                  static_cast<unsigned long long>(
                      Fnv1a(*boot + ":" + std::to_string(pids.st_dev) + ":" +
                            std::to_string(pids.st_ino))));
    return Writer{host, *process};
}

// This process's writer, read once per process (a forked child reads its own); a failed
// read is tried again next time.
const std::optional<Writer>& ThisWriter(FileSystem& files)
{
    static std::optional<Writer> writer;
    static pid_t read_for = 0;
    if (!writer || read_for != getpid()) {
        writer = ReadWriter(files);
        read_for = getpid();
    }
    return writer;
}

std::string MarkOf(const Writer& writer)
{
    return writer.host + "-" + std::to_string(writer.process.pid) + "-" +
           std::to_string(writer.process.start);
}

// The writer a hidden name's mark names: ".LEAF.HOST-PID-START-XXXXXX".
struct Marked {
    std::string_view host;
    Process process;
};

std::optional<Marked> MarkIn(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (name.size() < 3 || name[0] != '.' || dot == std::string_view::npos || dot < 2)
        return std::nullopt;
    std::string_view tag = name.substr(dot + 1);
    const std::size_t first = tag.find('-'), second = tag.find('-', first + 1),
                      third = tag.find('-', second + 1);
    if (first != kHostDigits || second == std::string_view::npos ||
        third == std::string_view::npos || tag.size() - third - 1 != kRandomLetters)
        return std::nullopt;
    Marked marked{tag.substr(0, first), {}};
    if (!ParseWhole(tag.substr(first + 1, second - first - 1), marked.process.pid) ||
        !ParseWhole(tag.substr(second + 1, third - second - 1), marked.process.start))
        return std::nullopt;
    return marked;
}

// Whether the process that wrote `marked` has ended: its pid is gone from /proc, or a
// process that started at another time has it now. A process that cannot be looked up
// for another reason counts as running.
bool HasEnded(FileSystem& files, const Process& writer)
{
    const std::optional<std::string> stat =
        ReadProcFile(files, "/proc/" + std::to_string(writer.pid) + "/stat");
    if (!stat)
        return errno == ENOENT || errno == ESRCH;
    const std::optional<Process> now = ParseStat(*stat);
    return now && now->start != writer.start;
}

// The names in the folder open at `fd` that carry this host's mark, with their writers.
using MarkedNames = std::vector<std::pair<std::string, Process>>;

MarkedNames ReadMarkedNames(FileSystem& files, int fd, const Writer& me)
{
    MarkedNames names;
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got = files.ReadFolder(fd, buffer, sizeof buffer);
        if (got <= 0)
            return names;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] != '.')
                continue;
            const std::string_view name = entry->d_name;
            if (const std::optional<Marked> marked = MarkIn(name); marked && marked->host == me.host)
                names.emplace_back(name, marked->process);
        }
    }
}

}  // namespace

std::string WriterMark(FileSystem& files)
{
    const std::optional<Writer>& writer = ThisWriter(files);
    return writer ? MarkOf(*writer) : std::string();
}

std::string HiddenSibling(FileSystem& files, const std::string& path)
{
    std::string mark = WriterMark(files);
    if (!mark.empty())
        mark += "-";
    const std::size_t slash = path.rfind('/');
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(0, leaf) + "." +
                       path.substr(leaf, NAME_MAX - 2 - mark.size() - kRandomLetters) + "." +
                       mark;
    std::uint64_t bits = NextRandom();
    for (std::size_t i = 0; i < kRandomLetters; ++i, bits /= kLetterCount)
        name += kLetters[bits % kLetterCount];
    return name;
}

void RemoveStrays(FileSystem& files, const std::string& folder)
{
    static std::set<std::string> looked_through;  // as the folders were named
    const std::optional<Writer>& me = ThisWriter(files);
    if (!me || !looked_through.insert(folder).second)
        return;
    const int fd = files.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    const MarkedNames names = ReadMarkedNames(files, fd, *me);
    files.Close(fd);
    for (const auto& [name, writer] : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (HasEnded(files, writer) && files.Lstat(path.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == getuid())
            files.Unlink(path.c_str());
    }
}
