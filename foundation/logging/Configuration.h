#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/logging/Appender.h"
#include "foundation/logging/Debugging.h"
#include "foundation/logging/EntryFormatter.h"
#include "foundation/logging/Level.h"

namespace foundation::logging {

class Configuration;
using ConfigurationPtr = std::shared_ptr<const Configuration>;

// The settings a logger is made with. Immutable, so one configuration can be
// shared by any number of loggers and threads.
class Configuration : public std::enable_shared_from_this<Configuration> {
public:
    struct Private;

    static ConfigurationPtr make(Level level, std::vector<AppenderPtr> appenders = {},
        EntryFormatterPtr defaultFormatter = nullptr, bool propagateMessages = true,
        Debugging debugging = Debugging::disabled());

    Configuration(const Private&, Level level, std::vector<AppenderPtr> appenders, EntryFormatterPtr defaultFormatter,
        bool propagateMessages, Debugging debugging);

    // The lowest level that the logger logs.
    Level level() const { return level_; }
    // Each entry is appended to these, in order.
    const std::vector<AppenderPtr>& appenders() const { return appenders_; }
    // Used by appenders without a formatter of their own; a logger whose
    // configuration has none uses its parent's.
    const EntryFormatterPtr& defaultFormatter() const { return defaultFormatter_; }
    // Whether the logger also hands its entries to its parent logger.
    bool propagateMessages() const { return propagateMessages_; }
    Debugging debugging() const { return debugging_; }

    // Absent values keep the current ones (a null defaultFormatter counts as
    // absent).
    struct Changes {
        std::optional<Level> level = std::nullopt;
        std::optional<std::vector<AppenderPtr>> appenders = std::nullopt;
        EntryFormatterPtr defaultFormatter = nullptr;
        std::optional<bool> propagateMessages = std::nullopt;
    };

    // This same configuration when nothing would change; otherwise a new one
    // with the changes applied and debugging disabled. A configuration with a
    // default formatter always gives a new one.
    ConfigurationPtr updated(const Changes& changes) const;

    // The bare configuration that a reset root logger gets: trace, no
    // appenders, no default formatter, propagating, debugging disabled.
    static ConfigurationPtr bare();

private:
    const Level level_;
    const std::vector<AppenderPtr> appenders_;
    const EntryFormatterPtr defaultFormatter_;
    const bool propagateMessages_;
    const Debugging debugging_;
};

} // namespace foundation::logging
