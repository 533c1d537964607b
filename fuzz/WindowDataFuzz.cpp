// Window descriptions from a page's settings: whatever decodes encodes, decodes again to an equal
// description (its id and variations included) and encodes again to the same text.
#include "fuzz/FuzzSupport.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/WindowData.h"

namespace {

struct SameDescription {
    bool operator()(const vitrane::ui::WindowData& a, const vitrane::ui::WindowData& b) const
    {
        return a == b && a.id == b.id && a.variations == b.variations;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::checkRoundTrip<vitrane::ui::WindowData>(
        fuzz::text(data, size), foundation::coding::DateStrategy::iso8601, SameDescription{});
    return 0;
}
