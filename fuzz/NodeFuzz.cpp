// View-node trees from package pages: whatever decodes as a tree encodes, decodes again to an
// equal tree, and encodes again to the same text.
#include <memory>
#include <string>

#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"
#include "viewengine/node/ViewDataTypes.h"

namespace {

using vitrane::ui::ViewData;
using Tree = std::shared_ptr<ViewData>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace foundation::coding;
    auto first = decode<Tree>(fuzz::text(data, size));
    if (first.isFailure())
        return 0;
    const auto written = encode(first.value());
    // Records written whole may add levels of their own to a node read at the nesting limit.
    if (written.isFailure() && written.error().debugDescription.find("nested deeper") != std::string::npos)
        return 0;
    fuzz::check(written.isSuccess(), "a decoded tree encodes");
    auto second = decode<Tree>(written.value());
    fuzz::check(second.isSuccess(), "an encoded tree decodes");
    fuzz::check(*second.value() == *first.value(), "decode, encode, decode gives an equal tree");
    const auto rewritten = encode(second.value());
    fuzz::check(rewritten.isSuccess() && rewritten.value() == written.value(), "encoding again gives the same text");
    return 0;
}
