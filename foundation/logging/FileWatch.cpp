#include "foundation/logging/FileWatch.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/support/NoDestructor.h"
#include "platform/support/ThreadName.h"

namespace foundation::logging {

struct FileWatch::Subscriber {
    Subscriber(platform::DispatchQueue queue, std::function<void()> handler)
        : queue(std::move(queue))
        , handler(std::move(handler))
    {
    }

    platform::DispatchQueue queue;
    std::function<void()> handler;
    // Set on the queue by stop(), so a handler already queued does nothing.
    std::atomic<bool> stopped{false};
    // A call of the handler is queued and has not begun: events until it begins need no other,
    // as the handler looks at the file as it is then.
    std::atomic<bool> queued{false};
};

namespace {

constexpr std::uint32_t watchedEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

// One inotify instance and one reading thread for the whole process; the
// thread lives as long as the process.
class Watcher {
public:
    static Watcher& shared()
    {
        static platform::NoDestructor<Watcher> watcher;
        return *watcher;
    }

    Watcher()
        : descriptor_(::inotify_init1(IN_CLOEXEC))
    {
        if (descriptor_ >= 0) {
            std::thread([this] {
                platform::nameThisThread("vitrane-logwatch");
                run();
            }).detach();
        }
    }

    int add(const std::filesystem::path& file, const std::shared_ptr<FileWatch::Subscriber>& subscriber)
    {
        if (descriptor_ < 0) {
            return -1;
        }
        std::lock_guard lock(mutex_);
        // Watching an inode twice gives the same descriptor: both subscribers share it.
        int watch = ::inotify_add_watch(descriptor_, file.c_str(), watchedEvents);
        if (watch >= 0) {
            subscribers_[watch].push_back(subscriber);
        }
        return watch;
    }

    void remove(int watch, const FileWatch::Subscriber* subscriber)
    {
        std::lock_guard lock(mutex_);
        auto found = subscribers_.find(watch);
        if (found == subscribers_.end()) {
            return;
        }
        auto& list = found->second;
        std::erase_if(list, [&](const auto& candidate) { return candidate.get() == subscriber; });
        if (list.empty()) {
            subscribers_.erase(found);
            ::inotify_rm_watch(descriptor_, watch);
        }
    }

private:
    void run()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            for (ssize_t offset = 0; offset < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                deliver(*event);
            }
        }
    }

    void deliver(const inotify_event& event)
    {
        std::vector<std::shared_ptr<FileWatch::Subscriber>> targets;
        {
            std::lock_guard lock(mutex_);
            auto found = subscribers_.find(event.wd);
            if (found == subscribers_.end()) {
                return;
            }
            targets = found->second;
            if (event.mask & IN_IGNORED) {
                // The kernel dropped the watch (the file is gone).
                subscribers_.erase(found);
            }
        }
        if (!(event.mask & watchedEvents)) {
            return;
        }
        for (auto& subscriber : targets) {
            // A file appender's own writes set an attribute for each entry: a burst of them is
            // one call, not one per entry.
            if (subscriber->queued.exchange(true)) {
                continue;
            }
            subscriber->queue.async([subscriber] {
                subscriber->queued.store(false);
                if (!subscriber->stopped.load()) {
                    subscriber->handler();
                }
            });
        }
    }

    const int descriptor_;
    std::mutex mutex_;
    std::unordered_map<int, std::vector<std::shared_ptr<FileWatch::Subscriber>>> subscribers_;
};

} // namespace

std::unique_ptr<FileWatch> FileWatch::start(
    const std::filesystem::path& file, platform::DispatchQueue queue, std::function<void()> handler)
{
    auto subscriber = std::make_shared<Subscriber>(std::move(queue), std::move(handler));
    int watch = Watcher::shared().add(file, subscriber);
    if (watch < 0) {
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(watch, std::move(subscriber)));
}

FileWatch::FileWatch(int watchDescriptor, std::shared_ptr<Subscriber> subscriber)
    : watchDescriptor_(watchDescriptor)
    , subscriber_(std::move(subscriber))
{
}

FileWatch::~FileWatch()
{
    stop();
}

void FileWatch::stop()
{
    if (!subscriber_) {
        return;
    }
    subscriber_->stopped.store(true);
    Watcher::shared().remove(watchDescriptor_, subscriber_.get());
    subscriber_.reset();
}

} // namespace foundation::logging
