#include "viewengine/provider/ContentImage.h"

#include <utility>

namespace vitrane::ui {

ContentImage ContentImage::named(std::string name)
{
    ContentImage image;
    image.kind = Kind::named;
    image.name = std::move(name);
    return image;
}

ContentImage ContentImage::file(std::filesystem::path path)
{
    ContentImage image;
    image.kind = Kind::file;
    image.path = std::move(path);
    return image;
}

ContentImage ContentImage::data(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    ContentImage image;
    image.kind = Kind::data;
    image.bytes = std::move(bytes);
    return image;
}

} // namespace vitrane::ui
