#pragma once

// What the fuzz targets over defaults suites share: value equality that keeps NaN equal to
// itself (the store keeps NaN), and a scratch folder per process for the suites' files.
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/defaults/UserDefaults.h"

namespace fuzz {

inline bool sameDefaultsValue(const platform::DefaultsValue& a, const platform::DefaultsValue& b)
{
    if (a.real() && b.real())
        return (std::isnan(*a.real()) && std::isnan(*b.real())) || *a.real() == *b.real();
    if (a.array() && b.array()) {
        if (a.array()->size() != b.array()->size())
            return false;
        for (std::size_t i = 0; i < a.array()->size(); ++i) {
            if (!sameDefaultsValue((*a.array())[i], (*b.array())[i]))
                return false;
        }
        return true;
    }
    if (a.dictionary() && b.dictionary()) {
        if (a.dictionary()->size() != b.dictionary()->size())
            return false;
        for (const auto& [key, value] : *a.dictionary()) {
            const auto found = b.dictionary()->find(key);
            if (found == b.dictionary()->end() || !sameDefaultsValue(value, found->second))
                return false;
        }
        return true;
    }
    return a == b;
}

// A folder of this process, on a memory file system when there is one: the store flushes every
// write to disk. Made on first use; `name` tells the targets' folders apart.
inline std::filesystem::path scratchFolder(std::string_view name)
{
    std::filesystem::path base
        = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto made = base / ("vitrane-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
}

} // namespace fuzz
