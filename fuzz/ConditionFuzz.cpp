// Conditions in their JSON form, as a group or as a member of one: whatever decodes encodes,
// decodes again to an equal condition and encodes again to the same text; evaluating it
// against a content provider gives an answer, never a crash.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/CompositeCondition.h"

namespace {

using namespace vitrane::ui;

// Something for every kind of condition to look at: texts, a collection, a served item among
// others, a device and a locale. Evaluating changes none of it.
const ContentProvider& provider()
{
    static const auto made = [] {
        testsupport::FixedContent content;
        content.texts = {{"A", "hello"}, {"B", "Hello"}, {"C", "A"}, {"items", "x"}};
        content.collections = {{"items", {"a", "b", "c"}}};
        content.storeCountryCode = "US";
        content.currentLocale = "en_US";
        content.heroProductCode = "Tavrel.Tavrelbook.Pro14";
        content.productIdentifier = "TAVREL.TAVRELBOOK";
        ContentProviderConfiguration served;
        served.itemIdentifier = "b";
        served.allItemsIdentifiers = std::vector<std::string>{"a", "b", "c"};
        return testsupport::FixedContentProvider::make(std::move(content), std::move(served));
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    if (const auto group = fuzz::checkRoundTrip<CompositeCondition>(text))
        (void)group->evaluate(provider());
    if (const auto member = fuzz::checkRoundTrip<ConditionExpression>(text)) {
        (void)member->evaluate(provider());
        std::size_t count = 0;
        forEachCondition(*member, [&](const Condition& condition) {
            ++count;
            (void)condition.expression();
        });
        fuzz::check(count == flattenedConditions(*member).size(), "every single condition is visited once");
    }
    return 0;
}
