#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/logging/Appender.h"
#include "foundation/logging/SystemLog.h"

namespace foundation::logging {

// Hands entries to the system log under a subsystem and category. A forced
// entry is written with the default type; otherwise trace, verbose and debug
// are debug, info is info, warning and error are error, fatal is fault. Types
// the system log does not record cost no formatting.
class OSLogAppender final : public Appender {
public:
    explicit OSLogAppender(EntryFormatterPtr formatter = nullptr, std::optional<std::string> subsystem = std::nullopt,
        std::optional<std::string> category = std::nullopt);

    AppenderDescription appenderDescription() override;
    EntryFormatterPtr formatter() const override { return formatter_; }
    const std::optional<std::string>& subsystem() const { return subsystem_; }
    const std::optional<std::string>& category() const { return category_; }

    // The appender's own formatter, else the default formatter, else the bare
    // message.
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override;

    static SystemLog::Type systemLogType(const Context& context);

    // The handle, made on first use in SystemLog::current(): for the
    // subsystem and category (empty when absent), or the default handle when
    // there is no subsystem.
    const SystemLog::Handle& log();

private:
    const EntryFormatterPtr formatter_;
    const std::optional<std::string> subsystem_;
    const std::optional<std::string> category_;
    std::once_flag once_;
    std::shared_ptr<SystemLog> systemLog_;
    std::shared_ptr<const SystemLog::Handle> handle_;
};

} // namespace foundation::logging
