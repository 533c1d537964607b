#include "foundation/logging/EntryListAppender.h"

namespace foundation::logging {

EntryListAppender::EntryListAppender(EntryFormatterPtr formatter, std::optional<std::uint64_t> entryLimit)
    : formatter_(std::move(formatter))
    , entryLimit_(entryLimit)
{
}

AppenderDescription EntryListAppender::appenderDescription()
{
    return AppenderDescription{shared_from_this(), AppenderDescription::AppenderType::entryList};
}

void EntryListAppender::append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter)
{
    if (entryLimit_ == std::uint64_t{0}) {
        return;
    }
    // Made before the lock: nothing else needs to wait for the copy.
    auto kept = std::make_shared<const EntryListEntry>(
        entry->context(), entry->message(), formatter_ ? formatter_ : defaultFormatter);
    EntryListEntryPtr dropped;
    std::lock_guard lock(mutex_);
    if (entryLimit_ && entries_.size() >= *entryLimit_) {
        dropped = std::move(entries_.front());
        entries_.pop_front();
    }
    entries_.push_back(std::move(kept));
}

std::vector<EntryListEntryPtr> EntryListAppender::currentEntries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

} // namespace foundation::logging
