#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"

namespace foundation::logging {

// Watches one file (inotify) for being deleted, renamed or moved away, or for
// a change of its attributes (an unlink of an open file shows as one), and
// calls the handler on the queue after such events: events that come while a
// call is queued and has not begun share that call, so the handler looks at
// the file as it is, not at each event. The handler is never called after
// stop() or the destructor, when those run on the same queue.
class FileWatch {
public:
    // Absent when the file cannot be watched.
    static std::unique_ptr<FileWatch> start(
        const std::filesystem::path& file, platform::DispatchQueue queue, std::function<void()> handler);

    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    void stop();

    struct Subscriber;

private:
    FileWatch(int watchDescriptor, std::shared_ptr<Subscriber> subscriber);

    int watchDescriptor_;
    std::shared_ptr<Subscriber> subscriber_;
};

} // namespace foundation::logging
