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

std::shared_ptr<const std::vector<std::uint8_t>> ContentImage::assetBytes(std::string_view name)
{
    static const auto placeholder = [] {
        const std::string_view svg
            = "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='120' viewBox='0 0 160 120'>"
              "<rect width='160' height='120' fill='#e5e5ea'/>"
              "<g fill='none' stroke='#aeaeb2' stroke-width='4' stroke-linejoin='round'>"
              "<rect x='52' y='36' width='56' height='48' rx='6'/>"
              "<path d='M52 74l16-16 12 12 8-8 20 20'/></g>"
              "<circle cx='94' cy='50' r='5' fill='#aeaeb2'/></svg>";
        return std::make_shared<const std::vector<std::uint8_t>>(svg.begin(), svg.end());
    }();
    return name == placeholderName ? placeholder : nullptr;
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
