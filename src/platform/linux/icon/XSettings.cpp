// XSettings.cpp: the XSETTINGS protocol's selection, property and serialised settings.
#include "platform/linux/icon/XSettings.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/QuitSignal.h"

namespace {

// How long the display may take to answer. A local display answers in about a millisecond;
// one that accepted the connection but never answers must not hold up a batch.
constexpr std::chrono::milliseconds kAnswerLimit(1000);
// How often the wait for it looks for a quit signal, which ends the wait: quitting must not
// wait for the display (a signal does not wake a waiting condition variable).
constexpr std::chrono::milliseconds kQuitCheckInterval(10);

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

// Reads the serialised settings in the byte order they declare.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view data) : data_(data) {}

    bool Card16(std::uint32_t* value) { return Card(2, value); }
    bool Card32(std::uint32_t* value) { return Card(4, value); }
    bool Byte(std::uint32_t* value) { return Card(1, value); }
    // `length` bytes, then padding to a multiple of four.
    bool Bytes(std::uint32_t length, std::string_view* bytes)
    {
        const std::size_t padded = (std::size_t(length) + 3) & ~std::size_t(3);
        if (padded > data_.size() - at_)
            return false;
        *bytes = data_.substr(at_, length);
        at_ += padded;
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (count > data_.size() - at_)
            return false;
        at_ += count;
        return true;
    }

private:
    bool Card(std::size_t size, std::uint32_t* value)
    {
        if (size > data_.size() - at_)
            return false;
        const bool msb_first = !data_.empty() && data_[0] == 1;
        *value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t byte = std::uint8_t(data_[at_ + (msb_first ? i : size - 1 - i)]);
            *value = (*value << 8) | byte;
        }
        at_ += size;
        return true;
    }

    std::string_view data_;
    std::size_t at_ = 0;
};

enum SettingType : std::uint32_t { kInteger = 0, kString = 1, kColour = 2 };

}  // namespace

std::optional<std::string> FindXSetting(std::string_view data, std::string_view name)
{
    SettingsReader reader(data);
    std::uint32_t count;
    if (!reader.Skip(8) || !reader.Card32(&count))  // byte order, padding, serial
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type, name_length, value_length;
        std::string_view setting, value;
        if (!reader.Byte(&type) || !reader.Skip(1) || !reader.Card16(&name_length) ||
            !reader.Bytes(name_length, &setting) || !reader.Skip(4))  // last-change serial
            return std::nullopt;
        if (type == kString) {
            if (!reader.Card32(&value_length) || !reader.Bytes(value_length, &value))
                return std::nullopt;
            if (setting == name)
                return std::string(value);
        } else if (type == kInteger || type == kColour) {
            if (!reader.Skip(type == kInteger ? 4 : 8))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

// The atom named `name`, or XCB_ATOM_NONE when the display does not answer.
xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads the setting with no time limit. Unlike Xlib, XCB keeps no process-wide state (no
// error handlers) and reports an X error (the manager's window may vanish meanwhile) as a
// missing reply.
XSettingsAnswer ReadNow(const std::string& display_name, const std::string& name)
{
    XSettingsAnswer answer;
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
        xcb_connect(display_name.c_str(), &screen));
    if (xcb_connection_has_error(connection.get()))
        return answer;
    answer.reachable = true;
    xcb_connection_t* c = connection.get();
    const xcb_atom_t selection = Atom(c, "_XSETTINGS_S" + std::to_string(screen));
    const xcb_atom_t settings = Atom(c, "_XSETTINGS_SETTINGS");
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner || owner->owner == XCB_NONE || settings == XCB_ATOM_NONE)
        return answer;
    const ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, owner->owner, settings, settings, 0, UINT32_MAX / 4), nullptr));
    if (property && property->type == settings && property->format == 8) {
        const std::size_t size = std::size_t(xcb_get_property_value_length(property.get()));
        const std::string_view data(
            static_cast<const char*>(xcb_get_property_value(property.get())), size);
        answer.value = FindXSetting(data, name);
    }
    return answer;
}

// One read, shared by the caller and the thread doing it: whichever lets go last frees it,
// so a thread still waiting for a display after the caller gave up touches only this.
struct Query {
    std::string display_name;
    std::string name;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    XSettingsAnswer answer;
};

// Gives the calling thread a descriptor table of its own holding only /dev/null as 0, 1
// and 2: XCB writes a refused connection's reason to descriptor 2 itself, and a thread
// left waiting on a display must keep none of the process's files open.
bool QuietDescriptors()
{
    if (unshare(CLONE_FILES) != 0 || close_range(0, ~0U, 0) != 0)
        return false;
    return open("/dev/null", O_RDWR) == STDIN_FILENO && dup2(STDIN_FILENO, STDOUT_FILENO) >= 0 &&
           dup2(STDIN_FILENO, STDERR_FILENO) >= 0;
}

void* Answer(void* handed)
{
    const std::unique_ptr<std::shared_ptr<Query>> argument(
        static_cast<std::shared_ptr<Query>*>(handed));
    const std::shared_ptr<Query> query = *argument;
    XSettingsAnswer answer;
    if (QuietDescriptors())
        answer = ReadNow(query->display_name, query->name);
    const std::lock_guard lock(query->mutex);
    query->answer = std::move(answer);
    query->done = true;
    query->finished.notify_one();
    return nullptr;
}

// Starts Answer on its own detached thread with every signal blocked, so that signals meant
// for the process (quitting) always go to the threads that handle them.
bool StartAnswering(const std::shared_ptr<Query>& query)
{
    auto argument = std::make_unique<std::shared_ptr<Query>>(query);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, Answer, argument.get());
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        return false;
    argument.release();  // now the thread's
    return true;
}

}  // namespace

XSettingsAnswer ReadXSetting(const char* display_name, std::string_view name)
{
    const auto query = std::make_shared<Query>();
    query->display_name = display_name;
    query->name = name;
    if (!StartAnswering(query))
        return {};
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::unique_lock lock(query->mutex);
    while (!query->done) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || QuitSignalPending())
            return {};
        query->finished.wait_until(lock, std::min(deadline, now + kQuitCheckInterval));
    }
    return std::move(query->answer);
}
