// LateClose.cpp: the closing thread and its short queue of descriptors.
#include "platform/linux/LateClose.h"

#include <linux/magic.h>
#include <pthread.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/linux/QuietThread.h"

namespace {

// How many descriptors may wait: each holds a replaced file's blocks until it is closed.
constexpr std::size_t kMaxWaiting = 4;

class Closer {
public:
    ~Closer()
    {
        // A forked child has the state but not the thread.
        if (!started_ || owner_ != getpid())
            return;
        {
            const std::lock_guard<std::mutex> held(lock_);
            ending_ = true;
        }
        waiting_room_.notify_one();
        pthread_join(thread_, nullptr);
    }

    void Close(int fd)
    {
        // Looked at before the lock, which a forked child may find held by a thread it has
        // not: only the calling thread sets them.
        if (started_ && owner_ != getpid()) {
            close(fd);
            return;
        }
        std::unique_lock<std::mutex> held(lock_);
        if ((!started_ && !Start()) || waiting_.size() >= kMaxWaiting) {
            held.unlock();
            close(fd);
            return;
        }
        waiting_.push_back(fd);
        held.unlock();
        waiting_room_.notify_one();
    }

private:
    bool Start()
    {
        started_ = StartQuietThread(&thread_, Run, this, "closing");
        if (started_)
            owner_ = getpid();
        return started_;
    }

    static void* Run(void* closer)
    {
        static_cast<Closer*>(closer)->CloseWaiting();
        return nullptr;
    }

    void CloseWaiting()
    {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            waiting_room_.wait(held, [this] { return ending_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            const int fd = waiting_.front();
            waiting_.pop_front();
            held.unlock();
            close(fd);
            held.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable waiting_room_;
    std::deque<int> waiting_;
    bool started_ = false;
    bool ending_ = false;
    pid_t owner_ = 0;
    pthread_t thread_{};
};

}  // namespace

bool WorthClosingLater(int fd)
{
    struct statfs on;
    if (fd < 0 || fstatfs(fd, &on) != 0)
        return false;
    const auto type = static_cast<unsigned long>(on.f_type);
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
}

void CloseLater(int fd)
{
    if (fd < 0)
        return;
    static Closer closer;
    closer.Close(fd);
}
