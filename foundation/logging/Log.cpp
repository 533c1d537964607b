#include "foundation/logging/Log.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/random.h>
#include <vector>

#include "foundation/logging/DefaultDateFormatter.h"
#include "foundation/logging/Identifiers.h"
#include "foundation/logging/PrivateFolder.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/support/NoDestructor.h"
#include "platform/time/Clock.h"

namespace foundation::logging {

namespace {

thread_local int reportDepth = 0;

struct ReportScope {
    ReportScope() { ++reportDepth; }
    ~ReportScope() { --reportDepth; }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;
};

// A new, unique text for every call (random UUID form).
std::string globallyUniqueString()
{
    unsigned char bytes[16] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled < sizeof bytes) {
        // Without the kernel's randomness: a process-wide counter and the
        // clock still give distinct names within this process.
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t values[2] = {counter.fetch_add(1) ^ static_cast<std::uint64_t>(::getpid()) << 32,
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
        std::memcpy(bytes, values, sizeof bytes);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

// The manager and name of calls that name neither. Replaced values are kept
// for the life of the process, so a call on another thread can go on using the
// one it read without locking or reference counting on the hot path.
struct Log::TargetState {
    TargetState()
    {
        all.push_back(std::make_unique<const Target>(Target{LogManager::shared(), LogName::root()}));
        currentTarget_.store(all.back().get(), std::memory_order_release);
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<const Target>> all;
};

Log::TargetState& Log::targetState()
{
    static platform::NoDestructor<TargetState> state;
    return *state;
}

const Log::Target& Log::initialTarget()
{
    targetState();
    return *currentTarget_.load(std::memory_order_acquire);
}

std::shared_ptr<LogManager> Log::logManager()
{
    return currentTarget().manager;
}

LogName Log::name()
{
    return currentTarget().name;
}

void Log::configure(std::shared_ptr<LogManager> manager, LogName name)
{
    if (!manager) {
        manager = LogManager::shared();
    }
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    state.all.push_back(std::make_unique<const Target>(Target{std::move(manager), name}));
    currentTarget_.store(state.all.back().get(), std::memory_order_release);
}

void Log::setLogManager(std::shared_ptr<LogManager> manager)
{
    configure(std::move(manager), name());
}

void Log::setName(LogName name)
{
    configure(logManager(), name);
}

EntryPtr Log::logPassed(
    Level level, LogManager& manager, const LogName& name, bool forced, const CallSite& where, MessageRef message)
{
    // The cached answer may predate a change; the logger itself decides.
    auto logger = manager.logger(name);
    if (!logger || !logger->isEnabled(level, forced)) {
        return nullptr;
    }
    return logger->logPassed(level, forced, where, message);
}

bool Log::isReportingError()
{
    return reportDepth > 0;
}

std::string Log::errorReportText(std::chrono::system_clock::time_point date, const CallSite& where,
    const std::optional<AnyError>& error, const std::optional<std::string>& message)
{
    std::string text = std::string(35, '#') + " TolvarLogger Error " + std::string(35, '#') + "\n# DATE:\t\t";
    text += DefaultDateFormatter::string(date);
    text += "\n# FILE:\t\t";
    text += where.file();
    text += "\n# FUNCTION:\t";
    text += where.function();
    text += "\n# LINE:\t\t";
    text += std::to_string(where.line());
    text += "\n# ERROR:\t\t";
    text += error ? error->description() : "N/A";
    text += "\n# MESSAGE:\t";
    text += message ? *message : "N/A";
    text += "\n" + std::string(89, '#') + "\n\n";
    return text;
}

void Log::reportError(std::optional<AnyError> error, std::optional<std::string> message, CallSite where)
{
    reportError(*logManager(), std::move(error), std::move(message), where);
}

void Log::reportError(
    LogManager& manager, std::optional<AnyError> error, std::optional<std::string> message, CallSite where)
{
    ReportScope scope;
    auto text = errorReportText(platform::Clock::current().now(), where, error, message);
    auto standardError = SynchronizedTextOutputStream::standardError();
    standardError->write(text);

    const auto namePrefix = std::string(subsystemIdentifier) + ".Error~";
    auto fileName = namePrefix + globallyUniqueString();
    auto folder = PrivateFolder::open(errorLogFolderPath());
    auto saved = folder.isSuccess() ? folder.value().writeNewFile(fileName, text)
                                    : Result<std::filesystem::path, std::string>::failure(folder.error());
    if (saved.isSuccess()) {
        folder.value().removeOldestFiles(namePrefix, {maxErrorLogFiles, maxErrorLogBytes}, fileName);
    }
    if (saved.isFailure()) {
        standardError->write("Failed to save error log due to unexpected error: " + saved.error());
        return;
    }

    LogError::Context context{std::string(where.file()), std::string(where.function()), where.line(), message};
    std::optional<LogError> logError;
    if (error) {
        if (const auto* given = error->as<LogError>()) {
            logError = *given;
        } else {
            logError = LogError::wrapped(std::move(*error), std::move(context));
        }
    } else {
        logError = LogError::unspecified(std::move(context));
    }
    manager.notifyErrorHandlers(*logError, saved.value());
}

} // namespace foundation::logging
