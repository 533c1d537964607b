#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/complex/RuntimeURLGeneratorData.h"
#include "content/complex/TextCollectionData.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::core;
using vitrane::ui::Condition;
using vitrane::ui::ViewData;

namespace {

// An adopter as the complex views are: the record decoded from its node's general data (with the
// node's variations), else the record type's default.
template <typename Record> struct NodeRecordAccessor {
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();

    const ViewData& viewData() const { return *node; }
    Record customData() const
    {
        const auto decoded = vitrane::ui::decodedGeneralData<Record>(*node);
        return decoded ? *decoded : Record::defaultValue();
    }
    const vitrane::ui::ContentProvider& contentProvider() const { return *provider; }
};

// A text setting of each record: its key, its member and a value other than the default's.
template <typename Record> struct TextSetting;
template <> struct TextSetting<RuntimeURLGeneratorData> {
    static constexpr const char* key = "featureName";
    static constexpr auto member = &RuntimeURLGeneratorData::featureName;
};
template <> struct TextSetting<TextCollectionData> {
    static constexpr const char* key = "dataIdentifier";
    static constexpr auto member = &TextCollectionData::dataIdentifier;
};

std::shared_ptr<ViewData> nodeWithData(const std::string& json)
{
    auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
    node->setGeneralData({json.begin(), json.end()});
    return node;
}

template <typename Record> class RecordsWithVariations : public ::testing::Test {
};
using SettingsRecords = ::testing::Types<RuntimeURLGeneratorData, TextCollectionData>;
TYPED_TEST_SUITE(RecordsWithVariations, SettingsRecords);

} // namespace

TYPED_TEST(RecordsWithVariations, ASettingResolvesAcrossTheNodesVariations)
{
    using Record = TypeParam;
    using Setting = TextSetting<Record>;
    static_assert(VariableCustomDataAccessor<NodeRecordAccessor<Record>>);
    static_assert(std::is_same_v<VariableDataOf<NodeRecordAccessor<Record>>, Record>);
    const auto data
        = [](const std::string& value) { return std::string(R"({")") + Setting::key + R"(": ")" + value + R"("})"; };
    const auto defaultText = Record::defaultValue().*Setting::member;
    struct Case {
        const char* what;
        std::vector<vitrane::ui::ViewDataVariation> variations;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"no variations", {}, "own"},
        {"a holding variation equal to the default is skipped, a later one wins",
            {vitrane::ui::ViewDataVariation("default", Condition::any(), nodeWithData(data(defaultText))),
                vitrane::ui::ViewDataVariation("false", Condition::never(), nodeWithData(data("never"))),
                vitrane::ui::ViewDataVariation("wins", Condition::any(), nodeWithData(data("later"))),
                vitrane::ui::ViewDataVariation("after", Condition::any(), nodeWithData(data("after")))},
            "later"},
    };
    for (const auto& c : cases) {
        NodeRecordAccessor<Record> accessor;
        accessor.node = nodeWithData(data("own"));
        accessor.node->setVariations(c.variations);
        EXPECT_EQ(resolvedValue(accessor, Setting::member), c.expected) << c.what;
        EXPECT_EQ(resolvedValue(accessor, [](const Record& record) { return record.*Setting::member; }), c.expected)
            << c.what;
    }
    // Without a record the node resolves against the default record, which has no variations.
    NodeRecordAccessor<Record> bare;
    bare.node->setVariations(
        {vitrane::ui::ViewDataVariation("wins", Condition::any(), nodeWithData(data("variation")))});
    EXPECT_EQ(resolvedValue(bare, Setting::member), defaultText);
}
