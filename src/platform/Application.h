// Application.h: the application object, its message loop and its launch hooks.
#pragma once

#include <deque>

#include "platform/Message.h"

// A queue of messages for the application's own loop.
class BLooper {
public:
    virtual ~BLooper() = default;
    virtual bool QuitRequested() { return true; }

    // Queues a message, to be handled after the current one.
    status_t PostMessage(uint32 what);
    status_t PostMessage(const BMessage* message);

protected:
    std::deque<BMessage> queue_;
};

class BApplication : public BLooper {
public:
    // `signature` must be a MIME type under "application/".
    explicit BApplication(const char* signature);
    ~BApplication() override;
    BApplication(const BApplication&) = delete;
    BApplication& operator=(const BApplication&) = delete;

    status_t InitCheck() const { return status_; }

    // Delivers the launch (paths to ArgvReceived, or URIs as one entry list to
    // RefsReceived), then handles messages in order until a quit request is granted.
    // With no launch arguments it waits; SIGINT, SIGTERM and SIGHUP request a quit, unless
    // ignored when the application was made.
    void Run();

    // True once SIGINT, SIGTERM or SIGHUP has asked the application to quit (until the idle
    // loop turns it into a quit request). A handler working through many items checks it
    // before each next one and stops; a handler that goes on anyway has a short grace
    // period, after which standard output goes to /dev/null and then the process ends
    // with status 0.
    bool QuitSignalReceived() const;

    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(BMessage* message);

private:
    void PostLaunch();
    void Dispatch(BMessage& message);
    void WaitForQuitSignal();

    status_t status_;
    bool quitting_ = false;
};
