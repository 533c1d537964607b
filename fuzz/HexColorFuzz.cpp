// Hexadecimal colour texts of view data, style sheets and QR-code settings: the whole input is
// the text. A colour read back from its own hexadecimal text is the same colour.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "viewengine/properties/ColorInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto colour = vitrane::ui::hexColor(text);
    if (!colour)
        return 0;
    for (const double component : {colour->r, colour->g, colour->b, colour->a})
        fuzz::check(component >= 0 && component <= 1, "a component lies in 0 ... 1");
    const auto written = vitrane::ui::hexString(*colour, true);
    fuzz::check(written && written->size() == 8, "eight digits with the opacity");
    fuzz::check(vitrane::ui::hexColor(*written) == colour, "the written text reads back as the colour");
    const auto opaque = vitrane::ui::hexString(*colour, false);
    fuzz::check(opaque && opaque->size() == 6, "six digits without it");
    return 0;
}
