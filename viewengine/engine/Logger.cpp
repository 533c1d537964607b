#include "viewengine/engine/Logger.h"

#include <atomic>
#include <string>

#include "foundation/logging/Log.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::ui {

namespace {

// "void vitrane::ui::Page::push(const Page&)" gives "push"; a lambda gives the function it is in.
std::string_view operationName(std::string_view signature)
{
    int depth = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < signature.size() && open == std::string_view::npos; ++i) {
        const char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0 && !signature.substr(i).starts_with("(anonymous namespace)"))
            open = i;
    }
    if (open == std::string_view::npos)
        return signature;
    auto name = signature.substr(0, open);
    if (const auto space = name.rfind(' '); space != std::string_view::npos)
        name.remove_prefix(space + 1);
    if (const auto scope = name.rfind("::"); scope != std::string_view::npos)
        name.remove_prefix(scope + 2);
    return name.empty() ? signature : name;
}

std::string_view baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

foundation::logging::Level logLevel(LogType type)
{
    using foundation::logging::Level;
    switch (type) {
    case LogType::verbose:
        return Level::verbose;
    case LogType::info:
        return Level::info;
    case LogType::warning:
        return Level::warning;
    case LogType::error:
    case LogType::systemEvent:
        return Level::error;
    case LogType::debug:
    case LogType::event:
    case LogType::track:
        break;
    }
    return Level::debug;
}

namespace {

class FoundationSink final : public Loggable {
public:
    void log(LogType type, std::string_view message, std::string_view function, std::int64_t line,
        std::string_view file) override
    {
        using foundation::logging::Level;
        using foundation::logging::Log;
        if (type == LogType::systemEvent) {
            SystemEventManager::shared()->send(SystemEventType::error, std::string(message));
            return;
        }
        const auto level = logLevel(type);
        const auto manager = Log::logManager();
        Log::log(level, *manager, Log::name(), false, message, foundation::logging::CallSite(file, function, line));
    }
};

std::atomic<std::shared_ptr<Loggable>>& sinkSlot()
{
    static std::atomic<std::shared_ptr<Loggable>> slot{Logger::foundationSink()};
    return slot;
}

} // namespace

Loggable::~Loggable() = default;

LogSite::LogSite(std::source_location location)
    : function_(operationName(location.function_name()))
    , file_(baseName(location.file_name()))
    , line_(location.line())
{
}

LogSite::LogSite(std::string_view operation, std::source_location location)
    : function_(operation)
    , file_(baseName(location.file_name()))
    , line_(location.line())
{
}

std::shared_ptr<Loggable> Logger::loggable()
{
    return sinkSlot().load(std::memory_order_acquire);
}

void Logger::setLoggable(std::shared_ptr<Loggable> sink)
{
    sinkSlot().store(std::move(sink), std::memory_order_release);
}

std::shared_ptr<Loggable> Logger::foundationSink()
{
    static const auto sink = std::make_shared<FoundationSink>();
    return sink;
}

void Logger::log(LogType type, std::string_view message, LogSite site)
{
    if (const auto sink = loggable())
        sink->log(type, message, site.function(), site.line(), site.file());
}

} // namespace vitrane::ui
