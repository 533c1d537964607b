#include "app/store/StoreHoursFile.h"

#include <fstream>
#include <sstream>

#include "foundation/coding/Coding.h"
#include "platform/support/AtomicFile.h"

namespace vitrane::app {

std::filesystem::path StoreHoursFile::path(const std::filesystem::path& packagesFolder)
{
    return packagesFolder / fileName;
}

foundation::Result<std::string, foundation::coding::CodingError> StoreHoursFile::text(
    const vitrane::core::Store::StoreHours& hours)
{
    return foundation::coding::encode(hours, {.prettyPrinted = true, .sortedKeys = true});
}

foundation::Result<vitrane::core::Store::StoreHours, foundation::coding::CodingError> StoreHoursFile::fromText(
    std::string_view text)
{
    return foundation::coding::decode<vitrane::core::Store::StoreHours>(text);
}

std::error_code StoreHoursFile::write(const std::filesystem::path& file, const vitrane::core::Store::StoreHours& hours)
{
    const auto encoded = text(hours);
    if (encoded.isFailure())
        return std::make_error_code(std::errc::invalid_argument);
    return platform::writeFileAtomically(file, encoded.value(), {.mode = 0600});
}

foundation::Result<vitrane::core::Store::StoreHours, std::string> StoreHoursFile::read(const std::filesystem::path& file)
{
    using Read = foundation::Result<vitrane::core::Store::StoreHours, std::string>;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return Read::failure("The file " + file.string()
            + " could not be opened: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad())
        return Read::failure("The file " + file.string() + " could not be read.");
    auto hours = fromText(std::move(contents).str());
    if (hours.isFailure())
        return Read::failure(hours.error().description());
    return Read::success(std::move(hours.value()));
}

} // namespace vitrane::app
