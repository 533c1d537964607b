#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// An immutable sequence of bytes made of contiguous regions. Appending shares
// the regions of the other data instead of copying them.
class DispatchData {
public:
    struct Range {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
    };

    DispatchData() = default;
    explicit DispatchData(std::span<const std::uint8_t> bytes);
    explicit DispatchData(std::string_view text);

    static DispatchData emptyData() { return {}; }

    void append(const DispatchData& other);
    std::size_t byteCount() const { return size_; }
    bool isEmpty() const { return size_ == 0; }

    // The bytes of [lower, upper); a range outside the data is clamped to it.
    DispatchData subdata(Range offsets) const;

    // Visits the regions in order with their running offset range; the visitor
    // returns true to stop.
    void enumerateRegions(const std::function<bool(Range, std::span<const std::uint8_t>)>& visitor) const;

    // All bytes in one contiguous buffer.
    std::vector<std::uint8_t> bytes() const;

    bool operator==(const DispatchData& other) const { return bytes() == other.bytes(); }

private:
    struct Region {
        std::shared_ptr<const std::vector<std::uint8_t>> storage;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::vector<Region> regions_;
    std::size_t size_ = 0;
};

} // namespace platform
