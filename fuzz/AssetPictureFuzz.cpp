// A downloaded asset's bytes checked as a whole PNG: never a read past the bytes; what passes
// starts with the signature, ends with the IEND chunk and announces a size the picture limits
// allow; the same bytes cut short never pass.
#include <cstdint>
#include <cstring>

#include "content/assets/PictureCheck.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/layout/DecodedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool whole = vitrane::core::isWholePNG(data, size);
    fuzz::check(whole == vitrane::core::isWholePNG(data, size), "the verdict is kept");
    if (!whole)
        return 0;
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    fuzz::check(size >= sizeof signature + sizeof end && std::memcmp(data, signature, sizeof signature) == 0
            && std::memcmp(data + size - sizeof end, end, sizeof end) == 0,
        "a whole PNG starts with the signature and ends with IEND");
    const auto field = [&](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16)
            | (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    };
    fuzz::check(platform::ui::PictureLimits::allows(field(16), field(20)), "the announced size is allowed");
    fuzz::check(!vitrane::core::isWholePNG(data, size - 1), "a file cut short is not whole");
    return 0;
}
