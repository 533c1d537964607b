#pragma once

#include <cstddef>

namespace foundation::logging {

// Whether a logger keeps its most recent entries in memory, and how many.
// The default is disabled.
class Debugging {
public:
    constexpr Debugging() = default;
    static constexpr Debugging enabled(std::size_t entryLimit) { return Debugging(true, entryLimit); }
    static constexpr Debugging disabled() { return Debugging(); }

    constexpr bool isEnabled() const { return enabled_; }
    constexpr std::size_t entryLimit() const { return entryLimit_; }
    // Enabled with a limit above 0: only then does a logger keep a list.
    constexpr bool keepsEntries() const { return enabled_ && entryLimit_ > 0; }

    constexpr bool operator==(const Debugging&) const = default;

private:
    constexpr Debugging(bool enabled, std::size_t entryLimit)
        : enabled_(enabled)
        , entryLimit_(entryLimit)
    {
    }
    bool enabled_ = false;
    std::size_t entryLimit_ = 0;
};

} // namespace foundation::logging
