#include "app/document/SelectedPageFile.h"

#include "content/files/JSONCoding.h"

namespace vitrane::app {

std::filesystem::path packageSideFile(const std::filesystem::path& packageFolder, std::string_view extension)
{
    // A folder named with a trailing separator has an empty file name; its parent is the folder.
    std::filesystem::path file = packageFolder.has_filename() ? packageFolder : packageFolder.parent_path();
    return file.replace_extension(std::string(".") + std::string(extension));
}

std::optional<foundation::UUID> SelectedPageFile::decode(std::string_view bytes)
{
    auto text = core::decodeJSON<std::string>(bytes);
    if (text.isFailure())
        return std::nullopt;
    return foundation::UUID::fromString(text.value());
}

std::string SelectedPageFile::encode(const foundation::UUID& page)
{
    return core::encodeJSON(page.uuidString()).value();
}

} // namespace vitrane::app
