// Records of view nodes read from JSON: transitions (one, a list, a symmetric one), web-view
// descriptions, the branches of a conditional node, a context node's view context, a picker's
// configuration and custom style, a multi-level picker's configuration, and the settings of
// collection, repeating, grid, text-generator and tile nodes.
// Whatever decodes encodes, decodes again to an equal record and encodes again to the same text;
// the transitions described can be made.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/BentoViewConfiguration.h"
#include "viewengine/properties/CollectionViewConfiguration.h"
#include "viewengine/properties/ConditionalViewConfiguration.h"
#include "viewengine/properties/CustomPickerStyle.h"
#include "viewengine/properties/GridViewConfiguration.h"
#include "viewengine/properties/PickerConfiguration.h"
#include "viewengine/properties/TextGeneratorConfiguration.h"
#include "viewengine/properties/TransitionInfo.h"
#include "viewengine/properties/ViewContext.h"
#include "viewengine/properties/WebViewInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::ui;
    const auto text = fuzz::text(data, size);
    if (const auto transition = fuzz::checkRoundTrip<TransitionInfo>(text)) {
        (void)transition->transition();
        (void)transition->title();
    }
    if (const auto transitions = fuzz::checkRoundTrip<std::vector<TransitionInfo>>(text))
        fuzz::check(combinedTransition(*transitions).has_value() == !transitions->empty(), "a list makes a transition");
    if (const auto symmetric = fuzz::checkRoundTrip<NonAsymmetricTransitionInfo>(text))
        (void)symmetric->transition();
    (void)fuzz::checkRoundTrip<WebViewInfo>(text);
    if (const auto branches = fuzz::checkRoundTrip<ConditionalViewConfiguration>(text))
        fuzz::check(branches->allConditionsData().size() == branches->additionalConditionsData.size() + 2,
            "every branch is tried");
    (void)fuzz::checkRoundTrip<ViewContext>(text);
    (void)fuzz::checkRoundTrip<PickerConfiguration>(text);
    (void)fuzz::checkRoundTrip<MultiLevelPickerConfiguration>(text);
    (void)fuzz::checkRoundTrip<CustomPickerStyle>(text);
    (void)fuzz::checkRoundTrip<CollectionViewConfiguration>(text);
    (void)fuzz::checkRoundTrip<RepeatingViewConfiguration>(text);
    (void)fuzz::checkRoundTrip<GridViewConfiguration>(text);
    (void)fuzz::checkRoundTrip<TextGeneratorConfiguration>(text);
    (void)fuzz::checkRoundTrip<BentoViewConfiguration>(text);
    return 0;
}
