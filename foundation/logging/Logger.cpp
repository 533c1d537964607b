#include "foundation/logging/Logger.h"

#include "foundation/logging/EntryPool.h"
#include "foundation/logging/LogManager.h"
#include "platform/time/Clock.h"

namespace foundation::logging {

Context makeContext(Level level, bool forced, const CallSite& where)
{
    return Context{platform::Clock::current().now(), level, forced, fileNameWithoutExtension(where.file()),
        std::string(where.function()), where.line(), currentThreadIdentifier()};
}

Logger::Logger(const Private&, LogName name, std::weak_ptr<LogManager> logManager, ConfigurationPtr configuration,
    MutexPolicy mutexPolicy)
    : name_(name)
    , logManager_(std::move(logManager))
    , configuration_(configuration ? std::move(configuration) : Configuration::bare())
    , mutexPolicy_(std::move(mutexPolicy))
{
    if (configuration_->debugging().keepsEntries()) {
        debugEntryList_.emplace();
    }
}

std::shared_ptr<LoggerDelegate> Logger::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void Logger::setDelegate(const std::shared_ptr<LoggerDelegate>& delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
    hasDelegate_.store(delegate != nullptr, std::memory_order_release);
}

EntryPtr Logger::logPassed(Level level, bool forced, const CallSite& where, MessageRef message)
{
    auto entry = EntryPool::make(level, forced, where, message);
    mutexPolicy_.write(shared_from_this(), entry);
    return entry;
}

void Logger::write(const EntryPtr& entry)
{
    process(entry, defaultFormatter());
}

namespace {
thread_local int writeDepth = 0;
} // namespace

bool Logger::isWritingOnThisThread()
{
    return writeDepth > 0;
}

void Logger::process(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter)
{
    struct Writing {
        Writing() { ++writeDepth; }
        ~Writing() { --writeDepth; }
    } writing;
    if (configuration_->propagateMessages()) {
        // Ancestors take the entry whatever their own level: it passed here.
        if (auto parent = parentLogger()) {
            parent->process(entry, defaultFormatter);
        }
    }
    for (const auto& appender : configuration_->appenders()) {
        appender->append(entry, defaultFormatter);
    }
    record(entry);
    // Most loggers have no delegate: no lock per entry for them.
    if (!hasDelegate_.load(std::memory_order_acquire)) {
        return;
    }
    if (auto listener = delegate()) {
        listener->didProcess(*this, entry);
    }
}

EntryFormatterPtr Logger::defaultFormatter() const
{
    if (configuration_->defaultFormatter()) {
        return configuration_->defaultFormatter();
    }
    if (auto parent = parentLogger()) {
        return parent->defaultFormatter();
    }
    return nullptr;
}

std::shared_ptr<Logger> Logger::parentLogger() const
{
    auto manager = logManager_.lock();
    if (!manager || name_.isRoot()) {
        return nullptr;
    }
    for (auto name = *name_.parent();; name = *name.parent()) {
        if (auto logger = manager->logger(name)) {
            return logger;
        }
        if (name.isRoot()) {
            return nullptr;
        }
    }
}

void Logger::record(const EntryPtr& entry)
{
    auto debugging = configuration_->debugging();
    if (!debugging.keepsEntries()) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!debugEntryList_) {
        return;
    }
    while (debugEntryList_->size() >= debugging.entryLimit()) {
        debugEntryList_->pop_front();
    }
    debugEntryList_->push_back(entry);
}

std::optional<std::vector<EntryPtr>> Logger::debugEntryList() const
{
    std::lock_guard lock(mutex_);
    if (!debugEntryList_) {
        return std::nullopt;
    }
    return std::vector<EntryPtr>(debugEntryList_->begin(), debugEntryList_->end());
}

void Logger::clearDebugEntryList(std::function<void()> completion)
{
    if (!configuration_->debugging().isEnabled()) {
        if (completion) {
            completion();
        }
        return;
    }
    mutexPolicy_.execute([self = shared_from_this(), completion = std::move(completion)]() mutable {
        {
            std::lock_guard lock(self->mutex_);
            if (self->debugEntryList_) {
                self->debugEntryList_->clear();
            }
        }
        if (completion) {
            platform::DispatchQueue::main().async(std::move(completion));
        }
    });
}

} // namespace foundation::logging
