#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace foundation::logging {

// Writes text to a file descriptor, one write at a time: texts written from
// several threads never interleave, and write() returns when the bytes are
// written. A failed write is reported through Log::reportError (except while
// that report itself is writing, so a broken standard error cannot start
// reports without end).
class SynchronizedTextOutputStream {
public:
    // Does not take ownership of the descriptor.
    explicit SynchronizedTextOutputStream(int fileDescriptor);
    SynchronizedTextOutputStream(const SynchronizedTextOutputStream&) = delete;
    SynchronizedTextOutputStream& operator=(const SynchronizedTextOutputStream&) = delete;

    void write(std::string_view text);
    int fileDescriptor() const { return fileDescriptor_; }

    // The process-wide streams over standard error and standard output, made
    // on first use. The setters exist so tests can capture what the console
    // and the failure report print; each returns the stream it replaced.
    static std::shared_ptr<SynchronizedTextOutputStream> standardError();
    static std::shared_ptr<SynchronizedTextOutputStream> standardOutput();
    static std::shared_ptr<SynchronizedTextOutputStream> setStandardError(
        std::shared_ptr<SynchronizedTextOutputStream> stream);
    static std::shared_ptr<SynchronizedTextOutputStream> setStandardOutput(
        std::shared_ptr<SynchronizedTextOutputStream> stream);

private:
    std::mutex mutex_;
    const int fileDescriptor_;
};

} // namespace foundation::logging
