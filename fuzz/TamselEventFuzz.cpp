// TamselKit's events through the sink's event step: arbitrary attribute trees (deep nesting, text
// that is not UTF-8, numbers that are not finite, huge integers) never raise an exception, and
// every line written is valid UTF-8 that reads back as one JSON object with one member.
#include <exception>
#include <memory>
#include <mutex>

#include <boost/json/parse.hpp>

#include "app/logging/ExtensionLogger.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

// Deeper than any line may be, so the writer's limit is reached.
constexpr int maxBuiltDepth = 48;

boost::json::value makeValue(fuzz::Input& input, int depth, int& budget)
{
    --budget;
    const auto kind = input.byte() % 9;
    switch (kind) {
    case 0:
        return nullptr;
    case 1:
        return bool(input.byte() & 1);
    case 2:
        return input.value<std::int64_t>();
    case 3:
        return input.value<std::uint64_t>();
    case 4:
        return input.value<double>();
    case 5:
    case 6:
        return boost::json::string(input.line());
    case 7: {
        boost::json::array array;
        const auto count = input.byte() % 4;
        for (int i = 0; i < count && depth < maxBuiltDepth && budget > 0; ++i)
            array.push_back(makeValue(input, depth + 1, budget));
        return array;
    }
    default: {
        boost::json::object object;
        const auto count = input.byte() % 4;
        for (int i = 0; i < count && depth < maxBuiltDepth && budget > 0; ++i) {
            const std::string key(input.line());
            object.insert_or_assign(key, makeValue(input, depth + 1, budget));
        }
        return object;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using foundation::logging::LogName;
    static const auto events = std::make_shared<foundation::logging::EntryListAppender>(nullptr, 4);
    static const auto logs = foundation::logging::LogManager::make();
    static const auto sink = [] {
        logs->updateLogger(LogName(".events"),
            foundation::logging::Configuration::make(foundation::logging::Level::info, {events}),
            foundation::logging::MutexPolicy::lock(std::make_shared<std::mutex>()));
        vitrane::app::ExtensionLogger::Settings settings;
        settings.logManager = logs;
        settings.snapshot = [] { return vitrane::app::ExtensionLoggerSnapshot{"S\xff", std::nullopt}; };
        settings.device = [] { return vitrane::app::ExtensionLogger::DeviceFacts{"SER", "", "Model\xc3"}; };
        return vitrane::app::ExtensionLogger::make(std::move(settings));
    }();

    // An empty input may come without bytes at all.
    static const std::uint8_t none = 0;
    fuzz::Input input(size ? data : &none, size);
    const std::int64_t type = std::int64_t(input.byte() % 6) - 1;
    const std::string name(input.line());
    const bool withAttributes = input.byte() & 1;
    int budget = 2000;
    boost::json::object attributes;
    if (withAttributes) {
        const auto count = input.byte() % 8;
        for (int i = 0; i < count && budget > 0; ++i) {
            const std::string key(input.line());
            attributes.insert_or_assign(key, makeValue(input, 1, budget));
        }
    }

    const auto before = events->currentEntries();
    try {
        sink->event(type, name, withAttributes ? &attributes : nullptr);
    } catch (...) {
        fuzz::check(false, "the event step raises no exception");
    }
    const auto after = events->currentEntries();
    const auto written = after.size() - std::min(after.size(), before.size());
    fuzz::check(after.size() <= 4, "the appender keeps its limit");
    if (after.empty() || (!before.empty() && after.back() == before.back()))
        return 0;
    fuzz::check(written <= 1 || before.size() == 4, "at most one line per event");
    fuzz::check(type >= 0 && type <= 3, "only the four event types are written");
    const auto& line = after.back()->message();
    fuzz::check(platform::isValidUTF8(line), "an event line is UTF-8");
    fuzz::check(line.find('\n') == std::string::npos, "an event line is one line");
    boost::system::error_code error;
    const auto read = boost::json::parse(line, error);
    fuzz::check(!error, "an event line reads back");
    fuzz::check(read.is_object() && read.as_object().size() == 1, "an event line is one object with one member");
    return 0;
}
