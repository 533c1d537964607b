#include "foundation/network/detail/FileContents.h"

#include <array>
#include <fstream>
#include <iterator>

namespace foundation::network::detail {

std::optional<std::vector<std::uint8_t>> fileContents(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes;
    if (!appendFileContents(path, bytes))
        return std::nullopt;
    return bytes;
}

bool appendFileContents(const std::filesystem::path& path, std::vector<std::uint8_t>& into)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const auto start = into.size();
    // Sized once when the size is known: a growing buffer would need twice the file at its peak.
    if (const auto size = std::filesystem::file_size(path, error); !error)
        into.reserve(start + static_cast<std::size_t>(size));
    std::array<char, 64 * 1024> piece{};
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const auto got = static_cast<std::size_t>(file.gcount());
        into.insert(into.end(), reinterpret_cast<const std::uint8_t*>(piece.data()),
            reinterpret_cast<const std::uint8_t*>(piece.data()) + got);
    }
    if (file.bad()) {
        into.resize(start);
        return false;
    }
    return true;
}

} // namespace foundation::network::detail
