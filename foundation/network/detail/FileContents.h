#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace foundation::network::detail {

// The whole content of a plain file; absent when it cannot be read or is no plain file (a
// pipe or a device could block or never end).
std::optional<std::vector<std::uint8_t>> fileContents(const std::filesystem::path& path);
// The same content appended to `into`, read in pieces; false (and `into` as it was) when it
// cannot be read.
bool appendFileContents(const std::filesystem::path& path, std::vector<std::uint8_t>& into);

} // namespace foundation::network::detail
