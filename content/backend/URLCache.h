#pragma once

#include <cstdint>
#include <string>

namespace vitrane::core {

// The description of a session's response cache, carried as a value by the endpoint adapter and
// the request manager. The HTTP client keeps no response cache, so nothing reads it to cache.
struct URLCache {
    std::uint64_t memoryCapacity = 0;
    std::uint64_t diskCapacity = 0;
    std::string directory;

    // The platform's shared cache: 4 MB in memory, 20 MB on disk, the default folder.
    static URLCache shared() { return {4 * 1024 * 1024, 20 * 1024 * 1024, {}}; }

    bool operator==(const URLCache&) const = default;
};

} // namespace vitrane::core
