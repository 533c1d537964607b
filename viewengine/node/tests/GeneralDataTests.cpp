#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::ui;

namespace {

template <typename T> const T& madeOnce()
{
    static const T value;
    return value;
}

// The data record of a complex view, as complex views keep one: fields, a date, variations.
struct CountdownData {
    std::string title;
    std::optional<std::chrono::system_clock::time_point> endDate;
    std::vector<Variation<CountdownData>> variations;

    static const CountdownData& defaultValue() { return madeOnce<CountdownData>(); }
    bool operator==(const CountdownData&) const = default;
    static const foundation::coding::RecordCoding<CountdownData>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<CountdownData> table(required("title", &CountdownData::title),
            optional("endDate", &CountdownData::endDate), lenient("variations", &CountdownData::variations));
        return table;
    }
};

// A record of another shape: it needs a number.
struct CarouselData {
    double interval = 0;
    std::vector<Variation<CarouselData>> variations;

    static const CarouselData& defaultValue() { return madeOnce<CarouselData>(); }
    bool operator==(const CarouselData&) const = default;
    static const foundation::coding::RecordCoding<CarouselData>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<CarouselData> table(required("interval", &CarouselData::interval));
        return table;
    }
};

std::vector<std::uint8_t> generalDataBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::shared_ptr<ViewData> nodeWithGeneralData(std::string_view generalData)
{
    auto node = std::make_shared<ViewData>();
    node->setGeneralData(generalDataBytes(generalData));
    return node;
}

} // namespace

TEST(GeneralDataTests, DataThatDoesNotReadGivesNothingAndKeepsNothing)
{
    for (const auto* text : {"", "not json", R"({"interval": 2})", R"({"title": "t", "endDate": "tomorrow"})"}) {
        const auto node = nodeWithGeneralData(text);
        EXPECT_FALSE(decodedGeneralData<CountdownData>(*node)) << text;
        EXPECT_FALSE(decodedGeneralData<CountdownData>(*node)) << text;
        EXPECT_FALSE(node->generalDataDecoded.has_value()) << text;
    }
}

TEST(GeneralDataTests, ARecordIsDecodedOnceUntilTheDataIsWrittenAgain)
{
    const auto node = nodeWithGeneralData(R"({"title": "Launch", "endDate": "2025-09-09T17:00:00Z"})");
    const auto first = decodedGeneralData<CountdownData>(*node);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Launch");
    EXPECT_EQ(first->endDate, std::chrono::sys_days(std::chrono::year(2025) / 9 / 9) + std::chrono::hours(17));

    // The second read is the kept record: a change made to it shows, so nothing was decoded.
    std::any_cast<CountdownData&>(node->generalDataDecoded).title = "kept";
    EXPECT_EQ(decodedGeneralData<CountdownData>(*node)->title, "kept");

    node->setGeneralData(node->generalData());
    EXPECT_EQ(decodedGeneralData<CountdownData>(*node), first);

    // Another type decodes and takes the cache; a failed read leaves the cache as it is.
    EXPECT_FALSE(decodedGeneralData<CarouselData>(*node));
    EXPECT_EQ(std::any_cast<CountdownData>(node->generalDataDecoded), first);
    node->setGeneralData(generalDataBytes(R"({"title": "Both", "interval": 3})"));
    EXPECT_EQ(decodedGeneralData<CarouselData>(*node)->interval, 3);
    std::any_cast<CarouselData&>(node->generalDataDecoded).interval = 9;
    EXPECT_EQ(decodedGeneralData<CountdownData>(*node)->title, "Both");
    EXPECT_EQ(decodedGeneralData<CarouselData>(*node)->interval, 3);
}

TEST(GeneralDataTests, TheNodesVariationsBecomeTheRecordsVariations)
{
    // The record's own variations are replaced by those of the node.
    const auto node
        = nodeWithGeneralData(R"({"title": "base", "variations": [{"id": "2B1E0A51-7B2D-4D1A-9C45-2C7A9D1E7F10",
        "name": "own", "data": {"title": "own"}, "condition": {"type": 1, "data": {"joiner": "and", "isGrouped": true,
        "conditions": []}}}]})");
    EXPECT_TRUE(decodedGeneralData<CountdownData>(*node)->variations.empty());

    node->setVariations({
        ViewDataVariation("first", Condition::never(), nodeWithGeneralData(R"({"title": "first"})")),
        ViewDataVariation("other shape", Condition::any(), nodeWithGeneralData(R"({"interval": 1})")),
        ViewDataVariation("third", Condition::any(), nodeWithGeneralData(R"({"title": "third"})")),
    });
    node->setGeneralData(node->generalData());
    const auto record = decodedGeneralData<CountdownData>(*node);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->variations.size(), 2u);
    EXPECT_EQ(record->variations[0].name, "first");
    EXPECT_EQ(record->variations[0].data.title, "first");
    EXPECT_EQ(record->variations[1].name, "third");
    EXPECT_NE(record->variations[1].id, node->variations()[2].id);
    EXPECT_TRUE(record->variations[1].data.variations.empty());

    // They hold when the node's hold: the first never does, the third always.
    const auto provider = testsupport::FixedContentProvider::make();
    EXPECT_EQ(resolvedValue(*record, &CountdownData::title, *provider), "third");

    // Decoded afresh, the variations are new ones.
    node->setGeneralData(node->generalData());
    const auto again = decodedGeneralData<CountdownData>(*node);
    EXPECT_NE(again->variations[0].id, record->variations[0].id);
    EXPECT_NE(again, record);
}
