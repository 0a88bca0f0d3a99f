// Application.cpp: the message loop, the launch delivery and quitting on signals.
#include "platform/Application.h"

#include <gio/gio.h>
#include <signal.h>

#include <cstring>
#include <memory>

#include "platform/linux/Launch.h"

namespace {

// The signals that ask the application to quit, handled in the loop: blocked while the
// application lives and taken with sigwaitinfo when it is idle.
struct QuitSignals {
    sigset_t set;
    sigset_t saved_mask;
};

QuitSignals& Signals()
{
    static QuitSignals signals;
    return signals;
}

void BlockQuitSignals()
{
    QuitSignals& signals = Signals();
    sigemptyset(&signals.set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals.set, signal);
    pthread_sigmask(SIG_BLOCK, &signals.set, &signals.saved_mask);
}

// Takes any quit signal still pending, so that restoring the mask cannot end the process
// after a quit was already granted.
void RestoreSignalMask()
{
    QuitSignals& signals = Signals();
    const timespec now = {0, 0};
    while (sigtimedwait(&signals.set, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &signals.saved_mask, nullptr);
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

// "scheme://...", as a desktop passes files for %U.
bool IsUri(const std::string& argument)
{
    const std::size_t colon = argument.find("://");
    if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(argument[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = argument[i];
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The entry list for URIs: each one GIO maps to a local path, in order.
BMessage RefsForUris(const std::vector<std::string>& uris)
{
    BMessage message(B_REFS_RECEIVED);
    for (const std::string& uri : uris) {
        std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_uri(uri.c_str()),
                                                               g_object_unref);
        std::unique_ptr<char, decltype(&g_free)> path(g_file_get_path(file.get()), g_free);
        entry_ref ref;
        if (path && get_ref_for_path(path.get(), &ref) == B_OK)
            message.AddRef("refs", &ref);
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
    BlockQuitSignals();
}

BApplication::~BApplication()
{
    RestoreSignalMask();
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
    const std::vector<std::string>& arguments = LaunchArguments();
    if (arguments.size() <= 1)
        return;
    const std::vector<std::string> items(arguments.begin() + 1, arguments.end());
    bool all_uris = true;
    for (const std::string& item : items)
        all_uris = all_uris && IsUri(item);
    // The launch comes before anything posted ahead of Run().
    if (all_uris) {
        queue_.push_front(RefsForUris(items));
        return;
    }
    BMessage argv(B_ARGV_RECEIVED);
    for (const std::string& argument : arguments)
        argv.AddString("argv", argument.c_str());
    queue_.push_front(std::move(argv));
}

void BApplication::Dispatch(BMessage& message)
{
    switch (message.what) {
    case B_ARGV_RECEIVED: {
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

void BApplication::WaitForQuitSignal()
{
    if (sigwaitinfo(&Signals().set, nullptr) > 0)
        PostMessage(B_QUIT_REQUESTED);
}
