#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/logging/Appender.h"

namespace foundation::logging {

// A kept copy of a logged entry with the formatter a reader may render it
// with; nothing is formatted when it is kept.
class EntryListEntry final : public Entry {
public:
    EntryListEntry(Context context, std::string message, EntryFormatterPtr formatter)
        : Entry(std::move(context), std::move(message))
        , formatter_(std::move(formatter))
    {
    }

    const EntryFormatterPtr& formatter() const { return formatter_; }

private:
    const EntryFormatterPtr formatter_;
};

using EntryListEntryPtr = std::shared_ptr<const EntryListEntry>;

// Keeps the newest entries in memory, oldest first, for any thread to read.
// With a limit of N it keeps the newest N (a limit of 0 keeps nothing);
// without one it keeps everything.
class EntryListAppender final : public Appender {
public:
    explicit EntryListAppender(
        EntryFormatterPtr formatter = nullptr, std::optional<std::uint64_t> entryLimit = std::nullopt);

    AppenderDescription appenderDescription() override;
    EntryFormatterPtr formatter() const override { return formatter_; }
    const std::optional<std::uint64_t>& entryLimit() const { return entryLimit_; }

    // Keeps a copy of the entry with the appender's own formatter, else the
    // default formatter.
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override;

    // The list now; later appends do not change it.
    std::vector<EntryListEntryPtr> currentEntries() const;

private:
    const EntryFormatterPtr formatter_;
    const std::optional<std::uint64_t> entryLimit_;
    mutable std::mutex mutex_;
    std::deque<EntryListEntryPtr> entries_;
};

} // namespace foundation::logging
