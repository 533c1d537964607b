#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

// Counts the opens of one real file, by anyone, as the kernel reports them (inotify's IN_OPEN),
// from its making until `opens()` is asked.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::filesystem::path& file)
        : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor_ < 0 || ::inotify_add_watch(descriptor_, file.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("cannot watch " + file.string());
    }
    ~FileOpenCounter()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    // The opens so far (the events the kernel queued until now).
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(descriptor_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++opens_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }

private:
    int descriptor_;
    int opens_ = 0;
};

} // namespace testsupport
