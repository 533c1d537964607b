#include "platform/dispatch/DispatchData.h"

#include <algorithm>

namespace platform {

DispatchData::DispatchData(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty()) {
        regions_.push_back(
            {std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), 0, bytes.size()});
        size_ = bytes.size();
    }
}

DispatchData::DispatchData(std::string_view text)
    : DispatchData(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
{
}

void DispatchData::append(const DispatchData& other)
{
    // Copy the region list first: other may be *this.
    auto regions = other.regions_;
    regions_.insert(regions_.end(), regions.begin(), regions.end());
    size_ += other.size_;
}

DispatchData DispatchData::subdata(Range offsets) const
{
    DispatchData result;
    std::int64_t lower = std::clamp<std::int64_t>(offsets.lower, 0, static_cast<std::int64_t>(size_));
    std::int64_t upper = std::clamp<std::int64_t>(offsets.upper, lower, static_cast<std::int64_t>(size_));
    std::size_t start = static_cast<std::size_t>(lower);
    std::size_t end = static_cast<std::size_t>(upper);
    std::size_t position = 0;
    for (const auto& region : regions_) {
        std::size_t regionEnd = position + region.length;
        std::size_t from = std::max(start, position);
        std::size_t to = std::min(end, regionEnd);
        if (from < to) {
            result.regions_.push_back({region.storage, region.offset + (from - position), to - from});
            result.size_ += to - from;
        }
        position = regionEnd;
        if (position >= end) {
            break;
        }
    }
    return result;
}

void DispatchData::enumerateRegions(const std::function<bool(Range, std::span<const std::uint8_t>)>& visitor) const
{
    std::int64_t position = 0;
    for (const auto& region : regions_) {
        std::span<const std::uint8_t> bytes(region.storage->data() + region.offset, region.length);
        Range range{position, position + static_cast<std::int64_t>(region.length)};
        position = range.upper;
        if (visitor(range, bytes)) {
            return;
        }
    }
}

std::vector<std::uint8_t> DispatchData::bytes() const
{
    std::vector<std::uint8_t> all;
    all.reserve(size_);
    for (const auto& region : regions_) {
        auto first = region.storage->begin() + static_cast<std::ptrdiff_t>(region.offset);
        all.insert(all.end(), first, first + static_cast<std::ptrdiff_t>(region.length));
    }
    return all;
}

} // namespace platform
