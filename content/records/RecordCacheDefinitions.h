#pragma once

// The member definitions of RecordCache, for the one source of each manager that instantiates it
// (`template class RecordCache<Record>;`).

#include "content/records/RecordCache.h"
#include "foundation/dispatch/Executor.h"

namespace vitrane::core {

template <typename Record>
RecordCache<Record>::RecordCache(std::string queueLabel)
    : queue_(platform::DispatchQueue::serial(std::move(queueLabel)))
    , mockEmptyRecord_(Record::make(foundation::UUID::random()))
{
}

template <typename Record> template <typename F> auto RecordCache<Record>::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    auto self = this->shared_from_this();
    return foundation::Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

template <typename Record> void RecordCache<Record>::store(const std::shared_ptr<Record>& record)
{
    records_[record->identifier()] = record;
    if (records_.size() % 10 == 0)
        std::erase_if(records_, [](const auto& entry) { return entry.second.expired(); });
}

template <typename Record>
foundation::Future<std::shared_ptr<Record>> RecordCache<Record>::cached(foundation::UUID identifier) const
{
    return enter([this, identifier]() -> std::shared_ptr<Record> {
        const auto found = records_.find(identifier);
        return found == records_.end() ? nullptr : found->second.lock();
    });
}

template <typename Record>
auto RecordCache<Record>::load(std::filesystem::path containerURL, std::filesystem::path folderURL,
    std::optional<foundation::UUID> identifier) -> foundation::Future<Loaded>
{
    return enter([this, containerURL = std::move(containerURL), folderURL = std::move(folderURL), identifier] {
        auto read = Record::read(containerURL, folderURL, identifier);
        if (read.isFailure())
            return read;
        const auto found = records_.find(read.value()->identifier());
        if (found != records_.end()) {
            if (auto live = found->second.lock())
                return Loaded::success(std::move(live));
        }
        store(read.value());
        return read;
    });
}

template <typename Record>
auto RecordCache<Record>::loadUncached(std::filesystem::path folderURL) const -> foundation::Future<Loaded>
{
    return enter(
        [folderURL = std::move(folderURL)] { return Record::read(folderURL.parent_path(), folderURL, std::nullopt); });
}

template <typename Record>
foundation::Future<std::shared_ptr<Record>> RecordCache<Record>::makeRecord(foundation::UUID identifier)
{
    return enter([this, identifier] {
        auto record = Record::make(identifier);
        store(record);
        return record;
    });
}

template <typename Record>
auto RecordCache<Record>::registerRecord(std::shared_ptr<Record> record) -> foundation::Future<Done>
{
    return enter([this, record = std::move(record)] {
        store(record);
        return Done{};
    });
}

template <typename Record> foundation::Future<std::size_t> RecordCache<Record>::entryCount() const
{
    return enter([this] { return records_.size(); });
}

} // namespace vitrane::core
