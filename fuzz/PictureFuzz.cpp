// Pictures from bytes (PNG, JPEG, GIF, WebP, SVG): any bytes decode to a
// picture or to an error, never to a crash or an enormous allocation.
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/layout/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::ui;
    ImageSource source;
    source.kind = ImageSource::Kind::data;
    source.name = "fuzz";
    source.bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    const auto image = ImageLoader::load(source);
    fuzz::check(image != nullptr, "loading gives an image");
    if (!image->error()) {
        const auto natural = image->size();
        fuzz::check(natural.width >= 0 && natural.height >= 0, "a picture has a size");
    }
    ImageLoader::clearCache();
    return 0;
}
