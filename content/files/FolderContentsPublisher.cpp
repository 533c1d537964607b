#include "content/files/FolderContentsPublisher.h"

#include <cerrno>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "content/files/FileOperations.h"
#include "foundation/logging/Log.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

namespace fs = std::filesystem;

namespace {

std::uint32_t inotifyMask(std::uint32_t eventMask)
{
    using Mask = FolderContentsPublisher::EventMask;
    std::uint32_t mask = IN_ONLYDIR;
    if (eventMask & Mask::write)
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (eventMask & Mask::deleted)
        mask |= IN_DELETE_SELF;
    if (eventMask & Mask::extend)
        mask |= IN_CREATE | IN_MOVED_TO;
    if (eventMask & Mask::attribute)
        mask |= IN_ATTRIB;
    if (eventMask & Mask::link)
        mask |= IN_CREATE | IN_DELETE;
    if (eventMask & Mask::rename)
        mask |= IN_MOVE_SELF;
    if (eventMask & Mask::revoke)
        mask |= IN_UNMOUNT;
    return mask;
}

} // namespace

// The running watch: an inotify descriptor waited on together with an event descriptor that stop()
// signals. It holds the publisher only weakly, so dropping the publisher ends the watch.
struct FolderContentsPublisher::Watch {
    platform::FileDescriptor inotify;
    platform::FileDescriptor wake;
    std::atomic<int> descriptor{-1};
    std::atomic_flag stopping;
    std::promise<void> ended;
    std::shared_future<void> endedFuture = ended.get_future().share();

    void run(const std::weak_ptr<FolderContentsPublisher>& publisher, const platform::DispatchQueue& eventQueue)
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            pollfd descriptors[2] = {{inotify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
            if (::poll(descriptors, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (descriptors[1].revents != 0)
                break;
            if (descriptors[0].revents == 0)
                continue;
            const auto size = ::read(inotify.get(), buffer, sizeof buffer);
            if (size < 0 && errno == EINTR)
                continue;
            if (size <= 0)
                break;
            bool watchGone = false;
            bool changed = false;
            for (ssize_t offset = 0; offset < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                watchGone = watchGone || (event->mask & IN_IGNORED) != 0;
                changed = changed || (event->mask & ~IN_IGNORED) != 0;
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            // One re-read for everything this read brought.
            if (changed) {
                eventQueue.async([publisher] {
                    if (const auto self = publisher.lock())
                        self->readFolder();
                });
            }
            if (watchGone)
                break;
        }
        descriptor.store(-1);
        inotify.reset();
        ended.set_value();
    }
};

FolderContentsPublisher::FolderContentsPublisher(
    Private, fs::path folder, std::uint32_t eventMask, ErrorHandler handler)
    : folder_(std::move(folder))
    , eventMask_(eventMask)
    , eventQueue_(platform::DispatchQueue::serial("FolderContentsPublisher eventQueue"))
    , handleError_(std::move(handler))
{
    (void)folderContents_.publisher();
}

std::shared_ptr<FolderContentsPublisher> FolderContentsPublisher::make(
    fs::path folder, std::uint32_t eventMask, ErrorHandler handleError)
{
    auto publisher
        = std::make_shared<FolderContentsPublisher>(Private{}, std::move(folder), eventMask, std::move(handleError));
    publisher->readFolder();
    publisher->startMonitoring();
    return publisher;
}

FolderContentsPublisher::~FolderContentsPublisher()
{
    stop();
}

std::vector<fs::path> FolderContentsPublisher::folderContents() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

platform::Published<std::vector<fs::path>>::Publisher FolderContentsPublisher::folderContentsPublisher() const
{
    return folderContents_.publisher();
}

FolderContentsPublisher::ErrorHandler FolderContentsPublisher::handleError() const
{
    std::lock_guard lock(mutex_);
    return handleError_;
}

void FolderContentsPublisher::setHandleError(ErrorHandler handler)
{
    std::lock_guard lock(mutex_);
    handleError_ = std::move(handler);
}

int FolderContentsPublisher::descriptor() const
{
    return watch_ ? watch_->descriptor.load() : -1;
}

void FolderContentsPublisher::getFolderContents()
{
    eventQueue_.sync([this] { readFolder(); });
}

void FolderContentsPublisher::readFolder()
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
        if (!isHidden(entry->path()))
            entries.push_back(entry->path());
    }
    if (error) {
        report(error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        latest_ = entries;
    }
    folderContents_.set(std::move(entries));
}

void FolderContentsPublisher::report(const std::error_code& error)
{
    if (const auto handler = handleError()) {
        handler(error);
        return;
    }
    foundation::logging::Log::error([&] { return "Error in getFolderContents: " + error.message(); });
}

void FolderContentsPublisher::startMonitoring()
{
    auto watch = std::make_shared<Watch>();
    watch->inotify = platform::FileDescriptor(::inotify_init1(IN_CLOEXEC));
    watch->wake = platform::FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!watch->inotify || !watch->wake) {
        report({errno, std::generic_category()});
        return;
    }
    if (::inotify_add_watch(watch->inotify.get(), folder_.c_str(), inotifyMask(eventMask_)) < 0) {
        report({errno, std::generic_category()});
        return;
    }
    watch->descriptor.store(watch->inotify.get());
    watch_ = watch;
    platform::DispatchQueue::concurrent("FolderContentsPublisher")
        .async([watch, publisher = weak_from_this(), eventQueue = eventQueue_] { watch->run(publisher, eventQueue); });
}

void FolderContentsPublisher::stop()
{
    if (!watch_ || watch_->stopping.test_and_set())
        return;
    // One write to a fresh event counter cannot fail.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(watch_->wake.get(), &one, sizeof one);
    watch_->endedFuture.wait();
}

} // namespace vitrane::core
