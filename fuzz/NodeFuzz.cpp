// View-node trees from package pages: whatever decodes as a tree encodes, decodes again to an
// equal tree, and encodes again to the same text. The page check reads the same text: it gives a
// tree exactly when it names no refusal, and findings only with a tree.
#include <cstdlib>
#include <memory>

#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"
#include "viewengine/node/ViewDataCheck.h"
#include "viewengine/node/ViewDataTypes.h"

namespace {

using Tree = std::shared_ptr<vitrane::ui::ViewData>;

// Trees compare by value: two decodings are distinct objects.
struct SameTree {
    bool operator()(const Tree& a, const Tree& b) const { return *a == *b; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::checkRoundTrip<Tree>(fuzz::text(data, size), foundation::coding::DateStrategy::iso8601, SameTree{});
    const auto check = vitrane::ui::checkViewDataTree(fuzz::text(data, size));
    if (static_cast<bool>(check.tree) == check.refusal.has_value() || (!check.tree && !check.findings.empty()))
        std::abort();
    return 0;
}
