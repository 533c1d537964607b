#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/analytics/ScovelUserEvent.h"
#include "viewengine/node/ViewData.h"

namespace {

using namespace vitrane::ui;

// What the front handed over, copied while the event was alive.
struct Tracked {
    std::string type;
    std::string name;
    std::vector<EventValue> values;
    std::optional<UserEvent> userEvent;
};

class RecordingTracker final : public EventTracker {
public:
    void track(const Event& event) override
    {
        events.push_back({std::string(event.eventType()), std::string(event.eventName()), event.eventValues(),
            event.userEvent() ? std::optional<UserEvent>(*event.userEvent()) : std::nullopt});
    }
    std::vector<Tracked> events;
};

class TrackingView : public Interactable { };

// Installs a fresh tracker and an empty block list for one test.
class AnalyticsFront : public ::testing::Test {
protected:
    AnalyticsFront()
    {
        AnalyticsStub::shared().setTracker(tracker);
        AnalyticsStub::shared().setBlockedEventNames({});
    }

    static UserEvent event(const std::string& name, std::vector<EventValue> values = {}, std::string group = {})
    {
        UserEvent made;
        made.eventType = "touchend";
        made.setEventName(name);
        made.eventValues = std::move(values);
        made.eventGroup = std::move(group);
        return made;
    }

    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    static testsupport::FixedContent content()
    {
        testsupport::FixedContent content;
        content.texts = {{"price", "<b>999</b> €"}, {"product.name", "Phone"}};
        return content;
    }

    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make(content());
    ViewData node;
    TrackingView view;
};

TEST_F(AnalyticsFront, CompletesTheEventFromContent)
{
    auto buy = event("Buy ${product}", {{"a", "1", {}}, {"eventGroup", "x", {}}, {"price", "literal", "price"}}, "g");
    buy.eventNameTokens = {{"${product}", "product.name"}};
    AnalyticsStub::track(buy, node, *provider);

    ASSERT_EQ(tracker->events.size(), 1u);
    const auto& sent = tracker->events[0];
    EXPECT_EQ(sent.type, "touchend");
    EXPECT_EQ(sent.name, "Buy Phone");
    EXPECT_EQ(
        sent.values, (std::vector<EventValue>{{"a", "1", {}}, {"eventGroup", "g", {}}, {"price", "999 €", "price"}}));
    ASSERT_TRUE(sent.userEvent);
    // A filled name holds no token, so the tokens stay as they were.
    EXPECT_EQ(sent.userEvent->eventNameTokens, buy.eventNameTokens);
    EXPECT_EQ(sent.userEvent->id, buy.id);

    // Every event gets its group, also an empty one.
    AnalyticsStub::track(event("Plain"), node, *provider);
    EXPECT_EQ(tracker->events[1].values, (std::vector<EventValue>{{"eventGroup", "", {}}}));
}

TEST_F(AnalyticsFront, BlocksByTheNameAsStored)
{
    auto& stub = AnalyticsStub::shared();
    auto buy = event("Buy ${product}");
    buy.eventNameTokens = {{"${product}", "product.name"}};

    stub.disableEvent("Buy Phone");
    AnalyticsStub::track(buy, node, *provider);
    EXPECT_EQ(tracker->events.size(), 1u);

    stub.disableEvent(buy);
    stub.disableEvent(buy);
    EXPECT_EQ(stub.blockedEventNames(), (std::set<std::string>{"Buy ${product}", "Buy Phone"}));
    AnalyticsStub::track(buy, node, *provider);
    view.trackUserEvent(buy, node, *provider);
    EXPECT_EQ(tracker->events.size(), 1u);

    stub.enableEvent("Buy ${product}");
    stub.enableEvent("never blocked");
    AnalyticsStub::track(buy, node, *provider);
    EXPECT_EQ(tracker->events.size(), 2u);

    // A page load is blocked like any event.
    stub.disableEvent("Page Load");
    view.trackPageLoad("Home", node, *provider);
    EXPECT_EQ(tracker->events.size(), 2u);
    stub.enableEvent(event("Page Load"));
    EXPECT_TRUE(stub.blockedEventNames().contains("Buy Phone"));
}

TEST_F(AnalyticsFront, ReleasedOrMissingTrackerDropsEvents)
{
    std::weak_ptr<RecordingTracker> watched = tracker;
    tracker.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(AnalyticsStub::shared().tracker(), nullptr);
    AnalyticsStub::track(event("Lost"), node, *provider);

    const auto next = std::make_shared<RecordingTracker>();
    AnalyticsStub::shared().setTracker(next);
    AnalyticsStub::track(event("Kept"), node, *provider);
    ASSERT_EQ(next->events.size(), 1u);
    EXPECT_EQ(next->events[0].name, "Kept");
}

TEST_F(AnalyticsFront, InteractableAddsValuesToACopy)
{
    const auto original = event("Choose", {{"colour", "red", {}}, {"size", "S", {}}});
    const std::map<std::string, std::string> extra{{"colour", "blue"}, {"storage", "256"}};
    view.trackUserEvent(original, extra, node, *provider);
    view.trackUserEvent(original, extra, node, *provider);
    view.trackUserEvent(original, std::vector<EventValue>{{"size", "M", {}}, {"new", "1", {}}}, node, *provider);
    view.trackUserEvent(original, EventValue{"size", "L", {}}, node, *provider);
    view.trackUserEvent(original, std::map<std::string, std::string>{}, node, *provider);
    view.trackUserEvent(original, node, *provider);

    const std::vector<EventValue> group{{"eventGroup", "", {}}};
    const auto with = [&](std::vector<EventValue> values) {
        values.insert(values.end(), group.begin(), group.end());
        return values;
    };
    const std::vector<std::vector<EventValue>> expected{
        with({{"colour", "blue", {}}, {"size", "S", {}}, {"storage", "256", {}}}),
        with({{"colour", "blue", {}}, {"size", "S", {}}, {"storage", "256", {}}}),
        with({{"colour", "red", {}}, {"size", "M", {}}, {"new", "1", {}}}),
        with({{"colour", "red", {}}, {"size", "L", {}}}),
        with({{"colour", "red", {}}, {"size", "S", {}}}),
        with({{"colour", "red", {}}, {"size", "S", {}}}),
    };
    ASSERT_EQ(tracker->events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tracker->events[i].values, expected[i]) << "event " << i;
    EXPECT_EQ(original.eventValues, (std::vector<EventValue>{{"colour", "red", {}}, {"size", "S", {}}}));
}

TEST_F(AnalyticsFront, PageLoadNamesThePreviousPage)
{
    for (const auto& [previous, carried] :
        std::vector<std::pair<std::optional<std::string>, std::string>>{{"Home", "Home"}, {std::nullopt, "default"}}) {
        view.trackPageLoad(previous, node, *provider);
        const auto& sent = tracker->events.back();
        EXPECT_EQ(sent.type, "Page Load");
        EXPECT_EQ(sent.name, "Page Load");
        ASSERT_TRUE(sent.userEvent);
        EXPECT_EQ(sent.userEvent->eventTrigger, UserEventTrigger::tapped);
        EXPECT_EQ(sent.userEvent->eventGroup, "");
        EXPECT_TRUE(sent.userEvent->eventNameTokens.empty());
        EXPECT_EQ(sent.values, (std::vector<EventValue>{{"previousPage", carried, {}}, {"eventGroup", "", {}}}));
    }
    ASSERT_EQ(tracker->events.size(), 2u);
    EXPECT_NE(tracker->events[0].userEvent->id, tracker->events[1].userEvent->id);
}

TEST(WebKitEvents, ValuesComeFromTheMap)
{
    WebKitEvent event("state", "Opened", {{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(event.eventValues(), (std::vector<EventValue>{{"a", "1", {}}, {"b", "2", {}}}));
    event.setEventValue({"a", "3", {}});
    event.setEventValue({"c", "4", {}});
    EXPECT_EQ(event.eventValues(), (std::vector<EventValue>{{"a", "3", {}}, {"b", "2", {}}, {"c", "4", {}}}));
    EXPECT_EQ(event.userEvent(), nullptr);
}

TEST(ExternalApps, LauncherStartsEmpty)
{
    EXPECT_EQ(ExternalAppManager::launcher(), nullptr);
}

ScovelUserEvent filledRecord()
{
    ScovelUserEvent record("touchend", "Buy\nnow", std::vector<EventValue>{{"a", "1", "x"}, {"a", "2", {}}});
    record.eventAttributes["note"] = "line one\nline \"two\"";
    record.locale = "de_CH";
    record.packageId = "4B1C0A44-9E77-4C39-9E2A-BD5A4D5C2F10";
    record.pageName = "Home";
    record.isSimulator = true;
    record.timestamp = 1'700'000'000'123;
    record.timeZone = "Europe/Zurich";
    return record;
}

TEST(ScovelUserEvents, MadeFromValuesWithDefaults)
{
    const ScovelUserEvent blank("appeared", "Shown", std::vector<EventValue>{});
    EXPECT_TRUE(blank.eventAttributes.empty());
    EXPECT_EQ(blank.pageName, "default");
    EXPECT_FALSE(blank.isSimulator);
    EXPECT_EQ(blank.timestamp, 0);
    EXPECT_EQ(filledRecord().eventAttributes.at("a"), "2");
    EXPECT_EQ(ScovelUserEvent("t", "n", std::map<std::string, std::string>{{"k", "v"}}).eventAttributes.at("k"), "v");

    const auto& names = ScovelUserEvent::propertyNames();
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "eventType");
    EXPECT_EQ(names.back(), "timeZone");
    const auto record = filledRecord();
    for (const auto name : names)
        EXPECT_TRUE(record[name].has_value()) << name;
    EXPECT_EQ(record["timestamp"], ScovelUserEvent::FieldValue(std::int64_t{1'700'000'000'123}));
    EXPECT_EQ(record["isSimulator"], ScovelUserEvent::FieldValue(true));
    EXPECT_EQ(record["EventType"], std::nullopt);
}

TEST(ScovelUserEvents, LogLineIsOneSortedLineThatReadsBack)
{
    const auto record = filledRecord();
    const auto line = record.logLine();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(
        line.rfind(R"({"eventAttributes":{"a":"2","note":"line one\nline \"two\""},"eventName":"Buy\nnow",)", 0), 0u);
    EXPECT_NE(line.find(R"("isSimulator":true,)"), std::string::npos);
    EXPECT_NE(line.find(R"("timestamp":1700000000123,"zudAddress":""})"), std::string::npos);

    const auto read = foundation::coding::decode<ScovelUserEvent>(line);
    ASSERT_TRUE(read.isSuccess()) << read.error().description();
    EXPECT_EQ(read.value(), record);
    EXPECT_EQ(std::hash<ScovelUserEvent>{}(read.value()), std::hash<ScovelUserEvent>{}(record));
    auto other = record;
    other.timeZone = "UTC";
    EXPECT_NE(other, record);

    // Written in declaration order without the sorting.
    const auto unsorted = foundation::coding::encode(record);
    ASSERT_TRUE(unsorted.isSuccess());
    EXPECT_EQ(unsorted.value().rfind(R"({"eventType":"touchend","eventName":)", 0), 0u);
}

TEST(ScovelUserEvents, ReadingIsStrict)
{
    using Kind = foundation::coding::CodingError::Kind;
    const auto object = boost::json::parse(filledRecord().logLine()).as_object();
    struct Row {
        std::string key;
        std::optional<boost::json::value> replacement; // absent: the key is left out
        Kind kind;
    };
    const std::vector<Row> rows{
        {"timeZone", std::nullopt, Kind::keyNotFound},
        {"pageName", boost::json::value(nullptr), Kind::valueNotFound},
        {"isSimulator", boost::json::value("true"), Kind::typeMismatch},
        {"timestamp", boost::json::value("1700000000123"), Kind::typeMismatch},
        {"timestamp", boost::json::value(1.5), Kind::dataCorrupted},
        {"eventAttributes", boost::json::value(boost::json::object{{"a", 1}}), Kind::typeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        auto changed = object;
        if (row.replacement)
            changed[row.key] = *row.replacement;
        else
            changed.erase(row.key);
        const auto read = foundation::coding::decode<ScovelUserEvent>(boost::json::serialize(changed));
        ASSERT_TRUE(read.isFailure());
        EXPECT_EQ(read.error().kind, row.kind) << read.error().description();
    }
    auto extra = object;
    extra["unknown"] = 1;
    EXPECT_TRUE(foundation::coding::decode<ScovelUserEvent>(boost::json::serialize(extra)).isSuccess());
}

TEST(ScovelUserEvents, Matching)
{
    auto record = filledRecord();
    record.eventAttributes = {{"a", "Blue"}, {"b", "Large"}};
    struct Row {
        std::string_view text;
        std::string_view key;
        bool matches;
    };
    for (const auto& row : std::vector<Row>{{"TOUCH", "eventType", true}, {"", "isSimulator", true},
             {"anything", "", true}, {"", "", true}, {"true", "isSimulator", false}, {"1", "timestamp", false},
             {"0", "timestamp", false}, {"x", "noSuchKey", false}, {"BLUE,LAR", "eventAttributes", true},
             {"a", "eventAttributes", true}, {"Blue;", "eventAttributes", false}, {"HOME", "pageName", true},
             {"zurich", "timeZone", true}, {"berlin", "timeZone", false}}) {
        EXPECT_EQ(record.matches(row.text, row.key), row.matches) << row.text << " in " << row.key;
    }
    record.eventName = "STRASSE ÄRGER";
    EXPECT_TRUE(record.matches("straße ärger", "eventName"));
    EXPECT_FALSE(record.matches("arger", "eventName"));
}

} // namespace
