#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/logging/Context.h"

namespace foundation::logging {

// One log record: the message and its context. Entries are shared, never
// copied: the logging call makes one and hands that same object to every
// appender, and code that must recognise an entry (the console's duplicate
// mark, a formatter's cache) compares object identity, never content.
class Entry {
public:
    Entry(Context context, std::string message)
        : context_(std::move(context))
        , message_(std::move(message))
    {
    }
    virtual ~Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    const Context& context() const { return context_; }
    const std::string& message() const { return message_; }

private:
    // The entries of logging calls are recycled (see EntryPool): filled
    // before they are shared, never changed while shared.
    friend class EntryPool;

    Context context_;
    std::string message_;
};

using EntryPtr = std::shared_ptr<const Entry>;

} // namespace foundation::logging
