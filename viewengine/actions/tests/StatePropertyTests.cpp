#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/properties/PaddingInfo.h"

using namespace vitrane::ui;
using platform::ui::Axis;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Sets the process's time zone for the life of the scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

std::int64_t secondsSince1970(std::chrono::system_clock::time_point date)
{
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

} // namespace

TEST(StatePropertyTests, TheTypeIsRequiredAndEveryOtherKeyFallsBack)
{
    const auto text = decoded<StateProperty>(R"({"type": "text", "selection": "2", "offset": {"x": "3"},
        "frame": 4, "data": {"opacity": "x", "cornerRadius": 6}, "entryIdentifier": null})");
    StateProperty expected;
    expected.type = StatePropertyType::text;
    expected.data.cornerRadius = 6;
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.isVisible);
    EXPECT_EQ(text.offset, (OffsetProperty{0, 0}));

    for (const char* bad : {R"({"selection": 2})", R"({"type": "Data"})", R"({"type": null})", "[]"})
        EXPECT_TRUE(failsToDecode<StateProperty>(bad)) << bad;
}

TEST(StatePropertyTests, EverythingIsWrittenAndReadsBackEqual)
{
    const auto written = encoded(StateProperty{});
    EXPECT_EQ(written.as_object().size(), 15u);
    EXPECT_FALSE(written.as_object().contains("entryIdentifier"));
    EXPECT_EQ(written.as_object().begin()->key(), "type");

    StateProperty full;
    full.type = StatePropertyType::binding;
    full.entryIdentifier = "product.hero";
    full.selection = 4;
    full.selectedDate = std::chrono::system_clock::from_time_t(1'700'000'000);
    full.isVisible = false;
    full.isModalPresented = true;
    full.sliderValue = 0.25;
    full.stepperValue = -3;
    full.text = "héllo";
    full.selectionKey = "large";
    full.offset = {std::nullopt, 5};
    full.frame.frameMode = FrameMode::relative;
    full.frame.relativeWidth = 0.5;
    full.data.propertyType = ActionData::Property::scale;
    full.data.scaleEffectValue = 1.5;
    full.animationInfo.animationType = AnimationInfo::AnimationType::spring;
    full.isPlaying = true;
    full.zIndexValue = 2;
    expectRoundTrip(full);
    EXPECT_EQ(std::next(encoded(full).as_object().begin())->key(), "entryIdentifier");
}

TEST(StatePropertyTests, ARecordWithANaNEqualsItselfOnlyByIdentity)
{
    auto record = std::make_shared<StateProperty>();
    record->sliderValue = notANumber;
    const auto copy = std::make_shared<StateProperty>(*record);
    EXPECT_EQ(*record, *record);
    EXPECT_NE(*record, *copy);
    EXPECT_TRUE(sameState(record, record));
    EXPECT_FALSE(sameState(record, copy));
    EXPECT_TRUE(foundation::coding::encodeValue(*record).isFailure());
}

TEST(StatePropertyTests, TheDefaultDateIsLocalNoonOnTheFirstDayOf2000)
{
    // 2000-01-01 12:00 UTC.
    constexpr std::int64_t noonUtc = 946'728'000;
    {
        ScopedTimeZone zone("UTC");
        EXPECT_EQ(secondsSince1970(defaultSelectedDate()), noonUtc);
    }
    {
        ScopedTimeZone zone("JST-9"); // UTC+09:00
        EXPECT_EQ(secondsSince1970(defaultSelectedDate()), noonUtc - 9 * 3600);
        EXPECT_EQ(secondsSince1970(StateProperty{}.selectedDate), noonUtc - 9 * 3600);
    }
    {
        ScopedTimeZone zone("EST5EDT");
        EXPECT_EQ(secondsSince1970(defaultSelectedDate()), noonUtc + 5 * 3600);
    }
}

TEST(StatePropertyTests, ANodeFindsItsRecordByKeyThenByTag)
{
    const auto byKey = std::make_shared<StateProperty>();
    const auto byTag = std::make_shared<StateProperty>();
    StateProperties properties{{"toggle.A", byKey}, {"promo", byTag}};
    EXPECT_EQ(statePropertyEntry("toggle.A", {"promo"}, properties), byKey);
    EXPECT_EQ(statePropertyEntry("toggle.B", {"other", "promo"}, properties), byTag);
    EXPECT_EQ(statePropertyEntry("toggle.B", {"other"}, properties), nullptr);
    EXPECT_EQ(firstStatePropertyEntry({}, properties), nullptr);
    EXPECT_EQ(statePropertyEntry("", {}, {}), nullptr);
}

TEST(ActionDataTests, KeysFallBackOnTheirOwnAndOnlySetValuesAreWritten)
{
    EXPECT_EQ(decoded<ActionData>("{}"), ActionData{});
    EXPECT_EQ(encoded(ActionData{}),
        parsedJson(R"({"propertyType": "none", "padding": {}, "frame": {"frameMode": "fixed"}, "offset": {}})"));

    EXPECT_EQ(decoded<ActionData>(R"({"propertyType": "scaleEffectValue"})").propertyType, ActionData::Property::none);
    const auto scaled = decoded<ActionData>(
        R"({"propertyType": "scale", "scaleEffectValue": 1.5, "opacity": "x", "padding": 3, "isVisible": false})");
    EXPECT_EQ(scaled.propertyType, ActionData::Property::scale);
    EXPECT_EQ(scaled.scaleEffectValue, 1.5);
    EXPECT_EQ(scaled.opacity, std::nullopt);
    EXPECT_EQ(scaled.padding, PaddingProperty{});
    EXPECT_EQ(scaled.isVisible, false);

    ActionData full;
    full.propertyType = ActionData::Property::disableEvent;
    full.padding.top = 8;
    full.cornerRadius = 0;
    full.frame.infiniteHeight = true;
    full.isModalPresented = true;
    full.scrollDirection = "both";
    full.offset.y = -2;
    full.ignoreSafeArea = false;
    full.zIndex = 3;
    full.playVideo = true;
    full.eventToDisable = "tap";
    full.eventToEnable = "swipe";
    full.isVisibleToAccessibility = false;
    full.isInteractable = true;
    expectRoundTrip(full);
    EXPECT_EQ(encoded(full).as_object().size(), 14u);
}

TEST(ActionDataTests, ValueDescriptions)
{
    ActionData data;
    data.padding.top = 8;
    data.frame.width = 12.5;
    data.frame.infiniteWidth = true;
    data.offset.x = -1;
    using P = ActionData::Property;
    struct Case {
        P property;
        const char* text;
    };
    const Case cases[] = {
        {P::padding, "Top: 8.0, Trailing: 0.0, Bottom: 0.0, Leading: 0.0"},
        {P::frame,
            "Width: 12.5, Height: 0.0, Relative Width: 0.0, Relative Height: 0.0, Infinite Width: Yes, "
            "Infinite Height: none"},
        {P::offset, "X: -1.0, Y: 0.0"},
        {P::cornerRadius, "0.0"},
        {P::scale, ""},
        {P::isVisible, "none"},
        {P::disableEvent, "Event Not Specified"},
        {P::scrollDirection, ""},
        {P::none, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.valueDescription(c.property), c.text) << displayName(c.property);

    data.isVisible = false;
    data.scaleEffectValue = 0.1;
    data.eventToEnable = "tap";
    EXPECT_EQ(data.valueDescription(P::isVisible), "No");
    EXPECT_EQ(data.valueDescription(P::scale), "0.1");
    EXPECT_EQ(data.valueDescription(P::enableEvent), "tap");
    EXPECT_EQ(displayName(P::zIndex), "Z-Index");
    EXPECT_EQ(displayName(P::none), "");
}

TEST(GeometryPropertyTests, OffsetAndPaddingFailOnBadValuesWhileFramesFallBack)
{
    EXPECT_EQ(decoded<OffsetProperty>("{}"), OffsetProperty{});
    EXPECT_EQ(encoded(OffsetProperty{}), parsedJson("{}"));
    EXPECT_EQ(decoded<OffsetProperty>(R"({"x": null, "y": 4})"), (OffsetProperty{std::nullopt, 4}));
    EXPECT_TRUE(failsToDecode<OffsetProperty>(R"({"x": "3"})"));
    EXPECT_TRUE(failsToDecode<PaddingProperty>(R"({"top": 1, "bottom": true})"));
    expectRoundTrip(PaddingProperty{1, std::nullopt, 3, std::nullopt});
    std::string order;
    const auto padding = encoded(PaddingProperty{1, 2, 3, 4});
    for (const auto& member : padding.as_object())
        order += std::string(member.key()) + " ";
    EXPECT_EQ(order, "leading trailing top bottom ");

    const auto relative = decoded<FrameProperty>(R"({"frameMode": "Relative"})");
    EXPECT_EQ(relative, FrameProperty{});
    EXPECT_EQ(encoded(relative), parsedJson(R"({"frameMode": "fixed"})"));
    const auto wide = decoded<FrameProperty>(R"({"width": "wide", "height": 120, "infiniteWidth": 1})");
    EXPECT_EQ(wide.width, std::nullopt);
    EXPECT_EQ(wide.height, 120);
    EXPECT_EQ(wide.infiniteWidth, std::nullopt);
    expectRoundTrip(FrameProperty{FrameMode::relativeToParent, 1, 2, 3, 4, 0.25, 0.5, true, false});
    EXPECT_TRUE(failsToDecode<FrameProperty>("[]"));
    EXPECT_EQ(displayName(FrameMode::relativeToParent), "Relative To Parent");
}

TEST(GeometryPropertyTests, PaddingOverridesReplaceSetEdgesUnlessAllAroundWins)
{
    const PaddingProperty top{std::nullopt, std::nullopt, 8, std::nullopt};
    EXPECT_EQ(edgeInsets(PaddingInfo{0, 4, 4, 4, 4}, &top), (platform::ui::EdgeInsets{8, 4, 4, 4}));
    EXPECT_EQ(edgeInsets(PaddingInfo{10, 4, 4, 4, 4}, &top), platform::ui::EdgeInsets::all(10));
    EXPECT_EQ(edgeInsets(PaddingInfo{-5, 1, 2, 3, 4}), (platform::ui::EdgeInsets{1, 3, 2, 4}));
}

TEST(GeometryPropertyTests, FrameLengthsCombineNodeVariationAndState)
{
    FrameProperty node{FrameMode::fixed, 100, -1, 0.5, -1, 0.25, 0, std::nullopt, std::nullopt};
    const auto width = [&](const FrameProperty* variation, const FrameProperty* state) {
        return effectiveFrameLength(Axis::horizontal, node, variation, state, 1920);
    };
    EXPECT_EQ(width(nullptr, nullptr), 100);
    EXPECT_EQ(effectiveFrameLength(Axis::vertical, node, nullptr, nullptr, 1080), std::nullopt);

    FrameProperty state;
    state.width = 40;
    state.relativeWidth = 0.25;
    state.relativeWidthToParent = 0.9;
    FrameProperty relative;
    relative.frameMode = FrameMode::relative;
    EXPECT_EQ(width(nullptr, &state), 40);
    EXPECT_EQ(width(&relative, nullptr), 960);
    EXPECT_EQ(width(&relative, &state), 480);
    relative.relativeWidth = 0;
    EXPECT_EQ(width(&relative, nullptr), std::nullopt);

    node.frameMode = FrameMode::relativeToParent;
    EXPECT_EQ(width(nullptr, &state), 25);
    EXPECT_EQ(effectiveFrameLength(Axis::vertical, node, nullptr, nullptr, 1080), std::nullopt);
    // A part count must be a finite number a layout can hold.
    for (const double fraction : {-0.5, notANumber, infinity, 1e300}) {
        node.relativeWidthToParent = fraction;
        EXPECT_EQ(width(nullptr, nullptr), std::nullopt) << fraction;
    }
    node.frameMode = FrameMode::flexible;
    EXPECT_EQ(width(nullptr, &state), std::nullopt);
}
