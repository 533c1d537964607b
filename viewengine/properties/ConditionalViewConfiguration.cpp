#include "viewengine/properties/ConditionalViewConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/SameNode.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

namespace {

// A branch's node, written as null when there is none, so null reads as none.
struct OptionalNodeCoder {
    using Node = std::shared_ptr<ViewData>;

    static bool decode(const boost::json::value& json, Node& out, foundation::coding::Decoder& decoder)
    {
        if (json.is_null()) {
            out.reset();
            return true;
        }
        return foundation::coding::Coder<Node>::decode(json, out, decoder);
    }
    static bool encode(const Node& node, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::Coder<Node>::encode(node, out, encoder);
    }
};

} // namespace

std::string ConditionalViewData::id() const
{
    return viewData ? viewData->identifier().uuidString() : std::string();
}

bool ConditionalViewData::operator==(const ConditionalViewData& other) const
{
    return name == other.name && condition == other.condition && sameNode(viewData, other.viewData);
}

std::size_t ConditionalViewData::hashValue() const
{
    Hasher hasher;
    hasher.add(condition ? condition->expression() : std::string());
    hasher.add(id());
    return hasher.finish();
}

const foundation::coding::RecordCoding<ConditionalViewData>& ConditionalViewData::coding()
{
    using namespace foundation::coding;
    using B = ConditionalViewData;
    static const RecordCoding<B> table(lenient("name", &B::name), required<OptionalNodeCoder>("viewData", &B::viewData),
        lenient("condition", &B::condition).writtenWhen([](const B& branch) { return branch.condition.has_value(); }));
    return table;
}

const ConditionalViewConfiguration& ConditionalViewConfiguration::defaultValue()
{
    static const ConditionalViewConfiguration value;
    return value;
}

std::vector<const ConditionalViewData*> ConditionalViewConfiguration::allConditionsData() const
{
    std::vector<const ConditionalViewData*> branches;
    branches.reserve(additionalConditionsData.size() + 2);
    branches.push_back(&mainIfConditionData);
    for (const auto& branch : additionalConditionsData)
        branches.push_back(&branch);
    branches.push_back(&elseCaseData);
    return branches;
}

std::vector<std::shared_ptr<ViewData>> ConditionalViewConfiguration::allViewData() const
{
    std::vector<std::shared_ptr<ViewData>> nodes;
    for (const auto* branch : allConditionsData()) {
        if (branch->viewData)
            nodes.push_back(branch->viewData);
    }
    return nodes;
}

std::size_t ConditionalViewConfiguration::hashValue() const
{
    return hashOf(mainIfConditionData, additionalConditionsData, elseCaseData);
}

const foundation::coding::RecordCoding<ConditionalViewConfiguration>& ConditionalViewConfiguration::coding()
{
    using namespace foundation::coding;
    using C = ConditionalViewConfiguration;
    static const RecordCoding<C> table(required("mainIfConditionData", &C::mainIfConditionData),
        required("additionalConditionsData", &C::additionalConditionsData), required("elseCaseData", &C::elseCaseData));
    return table;
}

} // namespace vitrane::ui
