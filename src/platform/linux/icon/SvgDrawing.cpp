// SvgDrawing.cpp: a vector image handed to the drawing helper and its picture read back,
// the helper killed past its time. Started with posix_spawn (never a fork of this
// multithreaded process), in a process group of its own (a terminal's Ctrl-C reaches
// only this process, which finishes the entry in progress), with default signal
// dispositions and an empty signal mask, the image on its standard input (a memory file),
// its answer on a pipe, its standard error on /dev/null and no other descriptor.
#include "platform/linux/icon/SvgDrawing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <set>
#include <thread>

#include "platform/linux/icon/SvgDrawingProtocol.h"
#include "platform/linux/icon/ThumbnailFit.h"
#include "point/PointFormat.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string& HelperSeam()
{
    static std::string path;
    return path;
}

// The helper: the one beside the program, where the build folder has it (for the program,
// the tests and the benchmarks), else the one installed with the program, at the path from
// its folder to the helper's that the build chose, so that a staged install (DESTDIR) or
// another install prefix finds its own; without /proc, the path of the prefix the build
// chose. Always in the program's own install or build folder: never from the environment
// or PATH, and no build folder's path is built into the program.
const std::string& Helper()
{
    static const std::string path = [] {
        char self[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return std::string(QUESSEL_INSTALLED_HELPER);
        const std::string program(self, std::size_t(length));
        const std::string folder = program.substr(0, program.rfind('/') + 1);
        const std::string beside = folder + "quessel-draw-svg";
        if (access(beside.c_str(), X_OK) == 0)
            return beside;
        return folder + QUESSEL_HELPER_FROM_BIN_DIR;
    }();
    return HelperSeam().empty() ? path : HelperSeam();
}

// A file descriptor, closed with its scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// The helper while it runs: killed and reaped with its scope unless reaped before.
struct Child {
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Reaped(0);
        }
    }
    // Waits for its end (with WNOHANG, only looks); its wait status, or -1 while it runs.
    int Reaped(int options)
    {
        int status = 0;
        pid_t got;
        do
            got = waitpid(pid, &status, options);
        while (got < 0 && errno == EINTR);
        if (got == 0)
            return -1;
        pid = -1;
        return status;
    }
};

// A memory file holding `bytes`, read from its start: the helper's standard input.
status_t InputFile(const std::string& bytes, Descriptor* input)
{
    input->fd = memfd_create("quessel-svg", MFD_CLOEXEC);
    if (input->fd < 0)
        return StatusFromErrno(errno);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(input->fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            return StatusFromErrno(errno);
        done += std::size_t(std::max<ssize_t>(wrote, 0));
    }
    return lseek(input->fd, 0, SEEK_SET) == 0 ? B_OK : StatusFromErrno(errno);
}

// How the helper starts, released with its scope.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup(int input, int output)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        // What this process ignores or catches: the helper dies of them as a program does.
        for (const int signal : {SIGPIPE, SIGXCPU, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
            sigaddset(&signals, signal);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

status_t Started(SvgFit fit, const char* format, int icon_size, int input, int output,
                 Child* child)
{
    const SpawnSetup setup(input, output);
    std::string program = Helper(), sizing = fit == SvgFit::kIcon ? kFitIcon : kFitThumbnail;
    std::string second = fit == SvgFit::kIcon ? std::to_string(icon_size)
                                              : std::string(format != nullptr ? format : "");
    std::string parent = std::to_string(getpid());
    char* arguments[] = {program.data(), sizing.data(), second.data(), parent.data(), nullptr};
    const int failed = posix_spawn(&child->pid, program.c_str(), &setup.actions, &setup.attributes,
                                   arguments, environ);
    if (failed != 0)
        child->pid = -1;
    return failed != 0 ? StatusFromErrno(failed) : B_OK;
}

// Reads the helper's answer until it closes its output and ends; kills it once `deadline`
// has passed (`*timed_out` set), or once the answer is over `limit` bytes. `*wait_status`
// is its wait status. Fails with the status of a failed poll or read.
status_t Collected(Child& child, int output, Clock::time_point deadline, std::size_t limit,
                   std::string* answer, bool* timed_out, int* wait_status)
{
    *timed_out = false;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            *timed_out = true;
            break;
        }
        pollfd wait_for{output, POLLIN, 0};
        const int ready = poll(&wait_for, 1, int(left.count()));
        if (ready < 0 && errno != EINTR)
            return StatusFromErrno(errno);
        if (ready <= 0)
            continue;
        char block[65536];
        const ssize_t got = read(output, block, sizeof block);
        if (got < 0 && errno != EINTR)
            return StatusFromErrno(errno);
        if (got == 0)
            break;
        answer->append(block, std::size_t(std::max<ssize_t>(got, 0)));
        if (answer->size() > limit) {  // out of shape: no need to read the rest
            kill(child.pid, SIGKILL);
            *wait_status = child.Reaped(0);
            return B_OK;
        }
    }
    // Its output closed, it is ending: reaped once it has, within the same deadline.
    while (!*timed_out && (*wait_status = child.Reaped(WNOHANG)) == -1) {
        *timed_out = Clock::now() >= deadline;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (*timed_out) {
        kill(child.pid, SIGKILL);
        *wait_status = child.Reaped(0);
    }
    return B_OK;
}

// Whether the helper's answer is in shape: a failure's status alone, or a picture of at
// most `edge` pixels a side with all its rows. `*drawn` is the answer's status, with the
// picture in `*picture` (B_NO_MEMORY where it cannot be made here).
bool Answered(const std::string& answer, int edge, GObjectPtr<GdkPixbuf>* picture, status_t* drawn)
{
    DrawnHeader header;
    if (answer.size() < sizeof header)
        return false;
    std::memcpy(&header, answer.data(), sizeof header);
    *drawn = header.status;
    if (header.status != B_OK)
        return header.status < 0 && answer.size() == sizeof header;
    const bool shaped = header.width >= 1 && header.width <= edge && header.height >= 1 &&
                        header.height <= edge && (header.channels == 3 || header.channels == 4);
    const std::size_t row = std::size_t(header.width) * std::size_t(header.channels);
    if (!shaped || answer.size() != sizeof header + row * std::size_t(header.height))
        return false;
    picture->reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, header.channels == 4, 8, header.width, header.height));
    if (!*picture) {
        *drawn = B_NO_MEMORY;
        return true;
    }
    guchar* pixels = gdk_pixbuf_get_pixels(picture->get());
    const int stride = gdk_pixbuf_get_rowstride(picture->get());
    for (int y = 0; y < header.height; ++y)
        std::memcpy(pixels + std::size_t(y) * std::size_t(stride), answer.data() + sizeof header + std::size_t(y) * row, row);
    return true;
}

// Whether the helper exited, with 0.
bool EndedWell(int wait_status)
{
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

}  // namespace

void KeepVectorFormatsOut()
{
    IsVectorFormat("");
}

bool IsVectorFormat(const char* format)
{
    static const std::set<std::string> formats = [] {
        std::set<std::string> found;
        GSList* all = gdk_pixbuf_get_formats();
        for (GSList* item = all; item != nullptr; item = item->next) {
            auto* each = static_cast<GdkPixbufFormat*>(item->data);
            if (!gdk_pixbuf_format_is_scalable(each) || gdk_pixbuf_format_is_disabled(each))
                continue;
            const GChars name(gdk_pixbuf_format_get_name(each));
            found.insert(name.get());
            gdk_pixbuf_format_set_disabled(each, TRUE);
        }
        g_slist_free(all);
        return found;
    }();
    return formats.count(format) != 0;
}

status_t DrawSvg(const std::string& bytes, SvgFit fit, const char* format,
                 GObjectPtr<GdkPixbuf>* picture, status_t* drawn, int icon_size)
{
    picture->reset();
    *drawn = B_ERROR;
    Descriptor input, output_read, output_write;
    if (const status_t made = InputFile(bytes, &input); made != B_OK)
        return made;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return StatusFromErrno(errno);
    output_read.fd = pipe_ends[0];
    output_write.fd = pipe_ends[1];
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrawingMilliseconds);
    Child child;
    if (const status_t started = Started(fit, format, icon_size, input.fd, output_write.fd, &child);
        started != B_OK)
        return started;
    close(output_write.fd);
    output_write.fd = -1;
    const int edge = fit == SvgFit::kIcon ? icon_size : kThumbnailEdge;
    const std::size_t limit = sizeof(DrawnHeader) + std::size_t(edge) * std::size_t(edge) * 4;
    std::string answer;
    bool timed_out = false;
    int wait_status = 0;
    if (const status_t followed = Collected(child, output_read.fd, deadline, limit, &answer, &timed_out, &wait_status);
        followed != B_OK)
        return followed;
    if (timed_out) {
        *drawn = StatusFromErrno(ETIMEDOUT);
        return B_OK;
    }
    const bool answered = answer.size() <= limit && EndedWell(wait_status) &&
                          Answered(answer, edge, picture, drawn);
    if (!answered || *drawn != B_OK)
        picture->reset();
    if (!answered)
        *drawn = B_ERROR;
    return answered ? B_OK : B_ERROR;
}

void UseSvgHelper(const std::string& path)
{
    HelperSeam() = path;
}
