#include "foundation/logging/Configuration.h"

#include <array>

namespace foundation::logging {

struct Configuration::Private { };

Configuration::Configuration(const Private&, Level level, std::vector<AppenderPtr> appenders,
    EntryFormatterPtr defaultFormatter, bool propagateMessages, Debugging debugging)
    : level_(level)
    , appenders_(std::move(appenders))
    , defaultFormatter_(std::move(defaultFormatter))
    , propagateMessages_(propagateMessages)
    , debugging_(debugging)
{
}

ConfigurationPtr Configuration::make(Level level, std::vector<AppenderPtr> appenders,
    EntryFormatterPtr defaultFormatter, bool propagateMessages, Debugging debugging)
{
    return std::make_shared<const Configuration>(
        Private{}, level, std::move(appenders), std::move(defaultFormatter), propagateMessages, debugging);
}

ConfigurationPtr Configuration::updated(const Changes& changes) const
{
    bool unchanged = (!changes.level || *changes.level == level_) && !changes.appenders && !changes.defaultFormatter
        && !defaultFormatter_ && (!changes.propagateMessages || *changes.propagateMessages == propagateMessages_);
    if (unchanged) {
        return shared_from_this();
    }
    return make(changes.level.value_or(level_), changes.appenders.value_or(appenders_),
        changes.defaultFormatter ? changes.defaultFormatter : defaultFormatter_,
        changes.propagateMessages.value_or(propagateMessages_), Debugging::disabled());
}

ConfigurationPtr Configuration::bare()
{
    return make(Level::trace, {}, nullptr, true, Debugging::disabled());
}

namespace {
constexpr std::array<std::string_view, 5> appenderTypes{"console", "file", "entryList", "osLog", "splunk"};
constexpr std::array<std::string_view, 2> formatterTypes{"basic", "splunk"};

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<std::string_view, N>& values, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == text) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}
} // namespace

std::string_view rawValue(AppenderDescription::AppenderType type)
{
    return appenderTypes[static_cast<std::size_t>(type)];
}

std::optional<AppenderDescription::AppenderType> appenderTypeFromRawValue(std::string_view text)
{
    return fromRaw<AppenderDescription::AppenderType>(appenderTypes, text);
}

std::string_view rawValue(EntryFormatterDescription::FormatterType type)
{
    return formatterTypes[static_cast<std::size_t>(type)];
}

std::optional<EntryFormatterDescription::FormatterType> formatterTypeFromRawValue(std::string_view text)
{
    return fromRaw<EntryFormatterDescription::FormatterType>(formatterTypes, text);
}

} // namespace foundation::logging
