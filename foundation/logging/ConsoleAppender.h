#pragma once

#include "foundation/logging/Appender.h"

namespace foundation::logging {

// Prints entries on the process's standard streams: error and fatal on
// standard error, every other level on standard output. An entry object that
// reaches the console twice in a row (a child logger and its parent both
// printing it) is printed the second time after "[DUPLICATE] ".
class ConsoleAppender final : public Appender {
public:
    explicit ConsoleAppender(EntryFormatterPtr formatter = nullptr, bool shouldAppendNewline = true);

    AppenderDescription appenderDescription() override;
    EntryFormatterPtr formatter() const override { return formatter_; }
    bool shouldAppendNewline() const { return shouldAppendNewline_; }

    // Uses the appender's own formatter, else the default formatter, else the
    // bare message.
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override;

private:
    const EntryFormatterPtr formatter_;
    const bool shouldAppendNewline_;
};

} // namespace foundation::logging
