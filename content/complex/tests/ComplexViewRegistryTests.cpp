#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerData.h"
#include "content/complex/GeneralDataTranslator.h"
#include "content/complex/SelectedDeviceSubject.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

std::shared_ptr<ViewData> registryNode(ViewType type, const std::string& content, const std::string& generalData = "")
{
    auto node = std::make_shared<ViewData>(type);
    node->setContent(content);
    node->setGeneralData(std::vector<std::uint8_t>(generalData.begin(), generalData.end()));
    return node;
}

std::string generalDataText(const ViewData& node)
{
    return std::string(node.generalData().begin(), node.generalData().end());
}

// A settings record with a date, as later kinds have.
struct DatedSettings {
    std::chrono::system_clock::time_point since{};
    std::string title;
    bool operator==(const DatedSettings&) const = default;
    static const foundation::coding::RecordCoding<DatedSettings>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<DatedSettings> table(
            lenient("since", &DatedSettings::since), lenient("title", &DatedSettings::title));
        return table;
    }
};

// The same with a date it cannot do without.
struct StrictlyDatedSettings {
    std::chrono::system_clock::time_point since{};
    bool operator==(const StrictlyDatedSettings&) const = default;
    static const foundation::coding::RecordCoding<StrictlyDatedSettings>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<StrictlyDatedSettings> table(required("since", &StrictlyDatedSettings::since));
        return table;
    }
};

} // namespace

TEST(ComplexViewKindTests, OnlyACustomNodeHasAKindAndOnlyByItsExactContent)
{
    struct Case {
        ViewType type;
        const char* content;
        std::optional<ComplexViewType> kind;
    };
    const Case cases[] = {
        {ViewType::custom, "collectionPicker", ComplexViewType::collectionPicker},
        {ViewType::custom, "CollectionPicker", std::nullopt},
        {ViewType::custom, " collectionPicker", std::nullopt},
        {ViewType::custom, "", std::nullopt},
        {ViewType::text, "carousel", std::nullopt},
        {ViewType::custom, "carousel", ComplexViewType::carousel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complexViewType(*registryNode(c.type, c.content)), c.kind) << c.content;
    auto named = registryNode(ViewType::custom, "carousel");
    named->setName("revealer");
    EXPECT_EQ(complexViewType(*named), ComplexViewType::carousel);

    const auto all = allComplexViewTypes();
    EXPECT_EQ(all.front(), ComplexViewType::carousel);
    EXPECT_EQ(all.back(), ComplexViewType::runtimeURLGenerator);
}

TEST(ComplexViewKindTests, FiveKindsHaveADescriptorAndATemplateOfTheirKind)
{
    const std::pair<ComplexViewType, const char*> described[]
        = {{ComplexViewType::collectionPicker, "Collection Picker"}, {ComplexViewType::offersDisplay, "Offers Display"},
            {ComplexViewType::offersFilter, "Offers Filter"}, {ComplexViewType::tradeInPicker, "Trade-In Picker"},
            {ComplexViewType::runtimeURLGenerator, "Runtime URL Generator"}};
    for (const auto& [type, name] : described) {
        EXPECT_EQ(displayName(type), name);
        EXPECT_EQ(displayTitle(type), name);
        const auto node = templateViewData(type);
        ASSERT_TRUE(node);
        EXPECT_EQ(complexViewType(*node), type);
        EXPECT_NE(node, templateViewData(type));
    }
    std::size_t without = 0;
    for (auto type : allComplexViewTypes()) {
        if (!complexViewDescriptor(type)) {
            ++without;
            EXPECT_FALSE(displayName(type));
            EXPECT_FALSE(templateViewData(type));
        }
    }
    EXPECT_EQ(without, 13u);

    const auto picker = templateViewData(ComplexViewType::collectionPicker);
    EXPECT_EQ(vitrane::ui::decodedGeneralData<CollectionPickerData>(*picker), CollectionPickerData::defaultValue());
    EXPECT_EQ(generalDataText(*picker).substr(0, 4), "{\n  ");
    EXPECT_TRUE(templateViewData(ComplexViewType::offersDisplay)->generalData().empty());
}

TEST(GeneralDataTranslatorTests, TheFactoryWantsAComplexNodeWhoseDataReads)
{
    EXPECT_FALSE(generalDataTranslator<CarouselData>(registryNode(ViewType::text, "carousel", "{}")));
    EXPECT_FALSE(generalDataTranslator<CarouselData>(registryNode(ViewType::custom, "Carousel", "{}")));
    EXPECT_FALSE(generalDataTranslator<CarouselData>(registryNode(ViewType::custom, "carousel", "[]")));
    EXPECT_FALSE(generalDataTranslator<CarouselData>(registryNode(ViewType::custom, "carousel")));
    EXPECT_FALSE(generalDataTranslator<CarouselData>(nullptr));
    // The kind is not matched against the record.
    const auto node = registryNode(ViewType::custom, "carousel", R"({"countPerRow": 4})");
    const auto translator = generalDataTranslator<CollectionPickerData>(node);
    ASSERT_TRUE(translator);
    EXPECT_EQ(translator->data(), node);
    EXPECT_EQ(translator->value(&CollectionPickerData::countPerRow, std::int64_t(0)), 4);

    // The translator reads and writes dates as ISO 8601; a date that does not read as the
    // factory reads dates keeps its default in a lenient record, which the factory accepts.
    const auto dated = registryNode(ViewType::custom, "qr", R"({"since": "2024-05-01T13:45:12Z"})");
    const auto datedTranslator = generalDataTranslator<DatedSettings>(dated);
    ASSERT_TRUE(datedTranslator);
    datedTranslator->setValue(std::string("hello"), &DatedSettings::title);
    EXPECT_NE(generalDataText(*dated).find("\"2024-05-01T13:45:12Z\""), std::string::npos);
    EXPECT_TRUE(generalDataTranslator<DatedSettings>(dated));
}

// The factory's test reads a date as the coder's default form, seconds since 2001-01-01, not as
// ISO 8601 text, which the translator's own reads take.
TEST(GeneralDataTranslatorTests, TheFactoryReadsDatesInTheCodersDefaultForm)
{
    const auto number = registryNode(ViewType::custom, "qr", R"({"since": 736000000})");
    EXPECT_TRUE(generalDataTranslator<StrictlyDatedSettings>(number));
    const auto text = registryNode(ViewType::custom, "qr", R"({"since": "2024-05-01T13:45:12Z"})");
    EXPECT_FALSE(generalDataTranslator<StrictlyDatedSettings>(text));
    const auto translator = std::make_shared<GeneralDataTranslator<StrictlyDatedSettings>>(text);
    EXPECT_EQ(translator->value(&StrictlyDatedSettings::since, {}),
        std::chrono::system_clock::time_point(std::chrono::seconds(1714571112)));
}

TEST(GeneralDataTranslatorTests, EmptyGeneralDataReadsDefaultsAndTakesNoWrites)
{
    const auto node = registryNode(ViewType::custom, "carousel");
    const auto translator = std::make_shared<GeneralDataTranslator<CarouselData>>(node);
    int announcements = 0;
    const auto watching = node->objectWillChange().sink([&](auto) { ++announcements; });
    EXPECT_EQ(translator->value(&CarouselData::spacing, 7.0), 7);
    translator->setValue(3.0, &CarouselData::spacing);
    translator->binding(&CarouselData::peekSize, 0.4).set(0.2);
    EXPECT_TRUE(node->generalData().empty());
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(translator->binding(&CarouselData::peekSize, 0.4).get(), 0.4);
}

TEST(GeneralDataTranslatorTests, ABindingWritesTheWholeRecordSortedThenAnnounces)
{
    const auto node = registryNode(ViewType::custom, "carousel", R"({"spacing": 2, "unknown": true})");
    const auto translator = generalDataTranslator<CarouselData>(node);
    ASSERT_TRUE(translator);
    std::vector<std::string> announced;
    const auto nodeWatch = node->objectWillChange().sink([&](auto) { announced.push_back("node"); });
    const auto translatorWatch = translator->objectWillChange().sink(
        [&](auto) { announced.push_back("translator:" + generalDataText(*node).substr(0, 1)); });

    const auto binding = translator->binding(&CarouselData::peekSize, 0.9);
    EXPECT_EQ(binding.get(), 0.1);
    binding.set(0.25);
    EXPECT_EQ(announced, (std::vector<std::string>{"node", "translator:{"}));
    EXPECT_EQ(binding.get(), 0.25);

    CarouselData expected;
    expected.spacing = 2;
    expected.peekSize = 0.25;
    const auto text = foundation::coding::encode(expected, {.prettyPrinted = true, .sortedKeys = true});
    ASSERT_TRUE(text.isSuccess());
    EXPECT_EQ(generalDataText(*node), text.value());
    EXPECT_EQ(generalDataText(*node).find("unknown"), std::string::npos);
    EXPECT_LT(generalDataText(*node).find("\"bindingIdentifiers\""), generalDataText(*node).find("\"spacing\""));

    // Changes made by anyone are seen by the next read.
    const std::string outside = R"({"peekSize": 0.75})";
    node->setGeneralData(std::vector<std::uint8_t>(outside.begin(), outside.end()));
    EXPECT_EQ(binding.get(), 0.75);
}

TEST(GeneralDataTranslatorTests, ABindingOutlivingItsTranslatorIsInert)
{
    const auto node = registryNode(ViewType::custom, "carousel", "{}");
    auto translator = generalDataTranslator<CarouselData>(node);
    ASSERT_TRUE(translator);
    const auto binding = translator->binding(&CarouselData::spacing, 42.0);
    EXPECT_EQ(binding.get(), 10);
    translator.reset();
    EXPECT_EQ(binding.get(), 42);
    binding.set(5);
    EXPECT_EQ(generalDataText(*node), "{}");
}

TEST(SelectedDeviceSubjectTests, StartsWithNoneAndHandsTheCurrentValueToLateSubscribers)
{
    const auto& subject = globallySelectedDeviceSubject();
    EXPECT_EQ(&subject, &globallySelectedDeviceSubject());
    EXPECT_EQ(subject.value(), std::nullopt);
    std::vector<std::optional<std::string>> received;
    subject.send(std::string("MX123"));
    const auto late = subject.sink([&](const std::optional<std::string>& value) { received.push_back(value); });
    subject.send(std::nullopt);
    EXPECT_EQ(received, (std::vector<std::optional<std::string>>{std::string("MX123"), std::nullopt}));
}
