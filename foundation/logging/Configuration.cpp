#include "foundation/logging/Configuration.h"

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

std::string_view rawValue(AppenderDescription::AppenderType type)
{
    return *rawValues(type).raw(type);
}

std::optional<AppenderDescription::AppenderType> appenderTypeFromRawValue(std::string_view text)
{
    return fromRawValue<AppenderDescription::AppenderType>(text);
}

std::string_view rawValue(EntryFormatterDescription::FormatterType type)
{
    return *rawValues(type).raw(type);
}

std::optional<EntryFormatterDescription::FormatterType> formatterTypeFromRawValue(std::string_view text)
{
    return fromRawValue<EntryFormatterDescription::FormatterType>(text);
}

} // namespace foundation::logging
