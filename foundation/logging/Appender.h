#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "foundation/logging/Entry.h"
#include "foundation/logging/EntryFormatter.h"

namespace foundation::logging {

class Appender;
using AppenderPtr = std::shared_ptr<Appender>;

// An appender together with the kind that names it in configurations. The
// appender is shared, not copied.
struct AppenderDescription {
    enum class AppenderType { console, file, entryList, osLog, splunk };

    AppenderPtr appender;
    AppenderType appenderType;

    // The same appender object with the same type.
    bool operator==(const AppenderDescription&) const = default;
};

constexpr auto rawValues(AppenderDescription::AppenderType)
{
    using Type = AppenderDescription::AppenderType;
    return foundation::rawValueTable<Type>({{Type::console, "console"}, {Type::file, "file"},
        {Type::entryList, "entryList"}, {Type::osLog, "osLog"}, {Type::splunk, "splunk"}});
}

// "console", "file", "entryList", "osLog", "splunk".
std::string_view rawValue(AppenderDescription::AppenderType type);
std::optional<AppenderDescription::AppenderType> appenderTypeFromRawValue(std::string_view text);

// Writes entries somewhere. Loggers call append() under their mutex policy,
// which serialises the appenders of one logger only; an appender shared by
// several loggers guards its own state.
class Appender : public std::enable_shared_from_this<Appender> {
public:
    virtual ~Appender() = default;

    virtual AppenderDescription appenderDescription() = 0;
    // The appender's own formatter; when absent it uses the default formatter
    // that the logger passes to append().
    virtual EntryFormatterPtr formatter() const = 0;
    virtual void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) = 0;
};

} // namespace foundation::logging
