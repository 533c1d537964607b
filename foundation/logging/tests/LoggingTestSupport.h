#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "foundation/logging/Appender.h"
#include "foundation/logging/Entry.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogFileFlusher.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"

namespace logtest {

using namespace foundation::logging;

// A stream over an anonymous in-memory file whose text can be read back.
class CapturedStream {
public:
    CapturedStream()
        : descriptor_(::memfd_create("captured", MFD_CLOEXEC))
        , stream_(std::make_shared<SynchronizedTextOutputStream>(descriptor_))
    {
    }
    ~CapturedStream() { ::close(descriptor_); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    const std::shared_ptr<SynchronizedTextOutputStream>& stream() const { return stream_; }

    std::string text() const
    {
        std::string text;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            ssize_t got = ::pread(descriptor_, buffer, sizeof buffer, offset);
            if (got <= 0) {
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(got));
            offset += got;
        }
    }

private:
    int descriptor_;
    std::shared_ptr<SynchronizedTextOutputStream> stream_;
};

// Captures what the console and the failure report print, for one test.
class ConsoleCapture {
public:
    ConsoleCapture()
        : previousOutput_(SynchronizedTextOutputStream::setStandardOutput(output.stream()))
        , previousError_(SynchronizedTextOutputStream::setStandardError(error.stream()))
    {
    }
    ~ConsoleCapture()
    {
        SynchronizedTextOutputStream::setStandardOutput(previousOutput_);
        SynchronizedTextOutputStream::setStandardError(previousError_);
    }

    CapturedStream output;
    CapturedStream error;

private:
    std::shared_ptr<SynchronizedTextOutputStream> previousOutput_;
    std::shared_ptr<SynchronizedTextOutputStream> previousError_;
};

// An entry logged from Lifecycle.start() at line 42 on thread 7.
inline EntryPtr makeEntry(Level level, std::string message,
    std::chrono::system_clock::time_point date = std::chrono::system_clock::time_point(), bool forced = false)
{
    return std::make_shared<const Entry>(
        Context{date, level, forced, "Lifecycle", "start()", 42, 7}, std::move(message));
}

// Waits until every entry queued under the default policy has been written.
inline void flushLogging()
{
    MutexPolicy::loggingQueue().sync([] {});
}

// Records what it is given, tagged, into a journal shared by several appenders
// so tests can see the order across loggers.
struct Journal {
    struct Record {
        std::string appender;
        EntryPtr entry;
        EntryFormatterPtr defaultFormatter;
    };
    std::mutex mutex;
    std::vector<Record> records;

    std::vector<std::string> order()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const auto& record : records) {
            names.push_back(record.appender);
        }
        return names;
    }
};

class RecordingAppender final : public Appender {
public:
    RecordingAppender(std::string name, std::shared_ptr<Journal> journal, EntryFormatterPtr formatter = nullptr)
        : name_(std::move(name))
        , journal_(std::move(journal))
        , formatter_(std::move(formatter))
    {
    }
    AppenderDescription appenderDescription() override
    {
        return {shared_from_this(), AppenderDescription::AppenderType::entryList};
    }
    EntryFormatterPtr formatter() const override { return formatter_; }
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override
    {
        std::lock_guard lock(journal_->mutex);
        journal_->records.push_back({name_, entry, defaultFormatter});
    }

private:
    std::string name_;
    std::shared_ptr<Journal> journal_;
    EntryFormatterPtr formatter_;
};

// Formats as "<prefix>message".
class PrefixFormatter final : public EntryFormatter {
public:
    explicit PrefixFormatter(std::string prefix)
        : prefix_(std::move(prefix))
    {
    }
    std::string stringForEntry(const EntryPtr& entry) override { return prefix_ + entry->message(); }

private:
    std::string prefix_;
};

// A private temporary folder used as $TMPDIR for one test.
class ScopedTemporaryDirectory {
public:
    ScopedTemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "logging-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        if (const char* previous = std::getenv("TMPDIR")) {
            previous_ = previous;
        }
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~ScopedTemporaryDirectory()
    {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

// Records what a flusher tells its delegate; the test decides when and how to
// complete each flush.
class RecordingFlushDelegate final : public FileFlusherDelegate {
public:
    struct Flush {
        FileFlusher* flusher;
        std::vector<std::filesystem::path> files;
        std::filesystem::path destination;
        Completion completion;
    };

    void didFlush(FileFlusher& flusher, const std::vector<std::filesystem::path>& files,
        const std::filesystem::path& destination, Completion completion) override
    {
        std::lock_guard lock(mutex_);
        flushes_.push_back({&flusher, files, destination, std::move(completion)});
    }
    void didFailToFlushFiles(FileFlusher& flusher, const std::optional<std::filesystem::path>& destination) override
    {
        std::lock_guard lock(mutex_);
        failures_.emplace_back(&flusher, destination);
    }

    std::size_t flushCount()
    {
        std::lock_guard lock(mutex_);
        return flushes_.size();
    }
    Flush flush(std::size_t index)
    {
        std::lock_guard lock(mutex_);
        return flushes_.at(index);
    }
    std::vector<std::pair<FileFlusher*, std::optional<std::filesystem::path>>> failures()
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::mutex mutex_;
    std::vector<Flush> flushes_;
    std::vector<std::pair<FileFlusher*, std::optional<std::filesystem::path>>> failures_;
};

// Collects the failure reports of a manager.
struct Reports final : LogErrorHandler {
    std::mutex mutex;
    std::vector<std::pair<LogError, std::filesystem::path>> received;

    void handle(const LogError& error, const std::filesystem::path& logFile) override
    {
        std::lock_guard lock(mutex);
        received.emplace_back(error, logFile);
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
    // The messages of the reports, in order.
    std::vector<std::string> messages()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> texts;
        for (const auto& [error, file] : received) {
            texts.push_back(error.context().message.value_or(""));
        }
        return texts;
    }
    // The reporting source files, in order.
    std::vector<std::string> files()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> texts;
        for (const auto& [error, file] : received) {
            texts.push_back(error.context().file);
        }
        return texts;
    }
};

// Runs a test against its own manager (as Log's manager and name), its own
// temporary folder for error logs, a captured console and collected reports.
struct IsolatedLogging {
    IsolatedLogging() { Log::configure(manager, LogName::root()); }
    ~IsolatedLogging()
    {
        flushLogging();
        Log::configure(LogManager::shared(), LogName::root());
    }
    IsolatedLogging(const IsolatedLogging&) = delete;
    IsolatedLogging& operator=(const IsolatedLogging&) = delete;

    ScopedTemporaryDirectory temporary;
    ConsoleCapture console;
    std::shared_ptr<LogManager> manager = LogManager::make();
    std::shared_ptr<Reports> reports = [this] {
        auto handler = std::make_shared<Reports>();
        manager->registerErrorHandler(handler);
        return handler;
    }();
};

} // namespace logtest
