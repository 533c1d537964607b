#include "foundation/network/detail/FileContents.h"

#include <fstream>
#include <iterator>

namespace foundation::network::detail {

std::optional<std::vector<std::uint8_t>> fileContents(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace foundation::network::detail
