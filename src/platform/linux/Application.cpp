// Application.cpp: the message loop, the launch delivery and quitting on signals.
#include "platform/Application.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "platform/LocalPath.h"
#include "platform/PassedOver.h"
#include "platform/linux/Diagnostic.h"
#include "platform/linux/Launch.h"
#include "platform/linux/QuitSignal.h"
#include "platform/linux/icon/ThumbnailsAhead.h"

namespace {

// Quitting on signals. While the application lives, SIGINT, SIGTERM and SIGHUP (those not
// ignored from the start) are caught by a handler that only records the request: the idle loop turns it into B_QUIT_REQUESTED,
// and a running handler sees it through QuitSignalReceived() and stops between items. The
// handler is installed without SA_RESTART, so a write blocked on a reader that has stopped
// reading is interrupted. The first request also starts a grace timer, so that a handler that
// blocks again cannot keep the process: at its first expiry standard output goes to
// /dev/null, which the entry in progress then finishes into; at its second the process ends
// with status 0.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kGraceSignal = SIGALRM;
constexpr long kGraceNanoseconds = 250'000'000;
constexpr long kLastResortNanoseconds = 500'000'000;  // after the grace period

// Shared with the signal handlers, so plain data at namespace scope.
struct QuitState {
    volatile sig_atomic_t requested = 0;
    volatile sig_atomic_t grace_started = 0;
    volatile sig_atomic_t grace_expiries = 0;
    pid_t loop_thread = 0;
    int null_fd = -1;
    bool has_timer = false;
    timer_t timer = {};
    sigset_t signals;  // the quit signals and the grace signal
    sigset_t saved_mask;
    struct sigaction saved_actions[std::size(kQuitSignals) + 1];
};

QuitState quit_state;

void StartGrace()
{
    if (quit_state.grace_started || !quit_state.has_timer)
        return;
    quit_state.grace_started = 1;
    itimerspec times = {};
    times.it_value.tv_nsec = kGraceNanoseconds;
    times.it_interval.tv_nsec = kLastResortNanoseconds;
    timer_settime(quit_state.timer, 0, &times, nullptr);
}

void StopGrace()
{
    const itimerspec never = {};
    if (quit_state.has_timer)
        timer_settime(quit_state.timer, 0, &never, nullptr);
    quit_state.grace_started = 0;
    quit_state.grace_expiries = 0;
}

void OnQuitSignal(int signal)
{
    const int saved_errno = errno;
    if (gettid() != quit_state.loop_thread) {
        // A thread of GLib's took it: the loop's thread must see it, to wake or be interrupted.
        tgkill(getpid(), quit_state.loop_thread, signal);
    } else {
        quit_state.requested = 1;
        StartGrace();
    }
    errno = saved_errno;
}

void OnGraceTimer(int, siginfo_t* info, void*)
{
    if (info->si_code != SI_TIMER)
        return;
    const bool first = quit_state.grace_expiries == 0;
    quit_state.grace_expiries = 1;
    if (first) {
        if (quit_state.null_fd >= 0)
            dup2(quit_state.null_fd, STDOUT_FILENO);
        return;
    }
    _exit(0);
}

void CatchQuitSignals()
{
    QuitState& state = quit_state;
    state.requested = 0;
    state.grace_started = 0;
    state.grace_expiries = 0;
    state.loop_thread = gettid();
    state.null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kGraceSignal;
    event._sigev_un._tid = state.loop_thread;  // glibc's headers give this field no name
    state.has_timer = timer_create(CLOCK_MONOTONIC, &event, &state.timer) == 0;

    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    sigemptyset(&state.signals);
    action.sa_handler = OnQuitSignal;
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i) {
        struct sigaction& saved = state.saved_actions[i];
        sigaction(kQuitSignals[i], nullptr, &saved);
        // One ignored by whoever started the program (nohup, a script's background job)
        // stays ignored, as the caller asked.
        if ((saved.sa_flags & SA_SIGINFO) == 0 && saved.sa_handler == SIG_IGN)
            continue;
        sigaction(kQuitSignals[i], &action, nullptr);
        sigaddset(&state.signals, kQuitSignals[i]);
    }
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = OnGraceTimer;
    sigaction(kGraceSignal, &action, &state.saved_actions[std::size(kQuitSignals)]);
    sigaddset(&state.signals, kGraceSignal);
    pthread_sigmask(SIG_UNBLOCK, &state.signals, &state.saved_mask);
}

// Puts back what was there before. Signals are blocked first, and any that came meanwhile is
// taken here, so that a quit request that came late cannot end the process after its work.
void ReleaseQuitSignals()
{
    QuitState& state = quit_state;
    pthread_sigmask(SIG_BLOCK, &state.signals, nullptr);
    if (state.has_timer)
        timer_delete(state.timer);
    state.has_timer = false;
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
        sigaction(kQuitSignals[i], &state.saved_actions[i], nullptr);
    sigaction(kGraceSignal, &state.saved_actions[std::size(kQuitSignals)], nullptr);
    const timespec now = {0, 0};
    while (sigtimedwait(&state.signals, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &state.saved_mask, nullptr);
    if (state.null_fd >= 0)
        close(state.null_fd);
    state.null_fd = -1;
}

bool IsValidSignature(const char* signature)
{
    constexpr char kPrefix[] = "application/";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    if (signature == nullptr || std::strncmp(signature, kPrefix, kPrefixLength) != 0)
        return false;
    const char* subtype = signature + kPrefixLength;
    return *subtype != '\0' && std::strpbrk(subtype, "/ \t\r\n") == nullptr;
}

// The entry list for URIs: each one's local path, in order; one without is left out, and
// passed over as the application's own failures are.
BMessage RefsForUris(std::span<char* const> uris)
{
    BMessage message(B_REFS_RECEIVED);
    std::string path;
    entry_ref ref;
    for (const char* uri : uris) {
        if (LocalPathFor(uri, path) != B_OK) {
            if (DiagnosticWanted())
                WriteDiagnostic(uri, "passed over: no local path");
            continue;
        }
        const status_t resolved = get_ref_for_path(path.c_str(), &ref);
        if (resolved == B_OK)
            message.AddRef("refs", &ref);
        else
            ReportPassedOver(uri, resolved);
    }
    return message;
}

}  // namespace

status_t BLooper::PostMessage(uint32 what)
{
    queue_.emplace_back(what);
    return B_OK;
}

status_t BLooper::PostMessage(const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    queue_.push_back(*message);
    return B_OK;
}

BApplication::BApplication(const char* signature)
    : status_(IsValidSignature(signature) ? B_OK : B_BAD_VALUE)
{
    CatchQuitSignals();
}

BApplication::~BApplication()
{
    // The trace still buffered goes out while a quit signal can interrupt the write and
    // the grace timer still runs: at exit it could block on a reader that stopped reading.
    std::fflush(stdout);
    ReleaseQuitSignals();
}

void BApplication::Run()
{
    if (status_ != B_OK)
        return;
    PostLaunch();
    quitting_ = false;
    while (!quitting_) {
        if (queue_.empty()) {
            WaitForQuitSignal();
            continue;
        }
        BMessage message = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(message);
    }
}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::PostLaunch()
{
    const std::span<char*> arguments = LaunchArguments();
    if (arguments.size() <= 1)
        return;
    const std::span<char* const> items = arguments.subspan(1);
    const bool all_uris =
        std::all_of(items.begin(), items.end(), [](const char* item) { return IsUri(item); });
    // The launch comes before anything posted ahead of Run(). Its arguments stay where the
    // process got them: the message only marks the launch, which Dispatch hands over.
    queue_.push_front(all_uris ? RefsForUris(items) : LaunchMessage());
}

void BApplication::Dispatch(BMessage& message)
{
    // A launch's thumbnails are made ahead on other cores while it converts.
    const ThumbnailsAhead ahead(message);
    switch (message.what) {
    case B_ARGV_RECEIVED: {
        if (IsLaunchMessage(message)) {
            const std::span<char*> launch = LaunchArguments();
            ArgvReceived(int32(launch.size()), launch.data());
            break;
        }
        std::vector<std::string> strings;
        const char* text = nullptr;
        for (int32 i = 0; message.FindString("argv", i, &text) == B_OK; ++i)
            strings.emplace_back(text);
        std::vector<char*> argv;
        for (std::string& s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        ArgvReceived(int32(strings.size()), argv.data());
        break;
    }
    case B_REFS_RECEIVED:
        RefsReceived(&message);
        break;
    case B_QUIT_REQUESTED:
        quitting_ = QuitRequested();
        break;
    default:
        break;
    }
}

bool QuitSignalPending()
{
    return quit_state.requested != 0;
}

bool BApplication::QuitSignalReceived() const
{
    return QuitSignalPending();
}

// Sleeps until a quit signal has come, then posts the quit request; the grace timer is
// not needed while the loop itself takes the request.
void BApplication::WaitForQuitSignal()
{
    sigset_t waiting;
    pthread_sigmask(SIG_BLOCK, &quit_state.signals, &waiting);
    while (!quit_state.requested)
        sigsuspend(&waiting);
    quit_state.requested = 0;
    StopGrace();
    pthread_sigmask(SIG_SETMASK, &waiting, nullptr);
    PostMessage(B_QUIT_REQUESTED);
}
