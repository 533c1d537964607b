#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/text/TextGeneratorPublisher.h"

namespace {

using foundation::UUID;
using vitrane::ui::TextGeneratorPublisher;

// Keeps what a subject delivers.
struct Heard {
    explicit Heard(const TextGeneratorPublisher::Subject& subject)
        : subscription(subject.sink([this](const std::optional<std::string>& value) { values.push_back(value); }))
    {
    }
    std::vector<std::optional<std::string>> values;
    platform::AnyCancellable subscription;
};

TEST(TextGeneratorPublisher, ResubscribingReplacesTheEarlierSubject)
{
    auto& publisher = *TextGeneratorPublisher::shared();
    const auto generator = UUID::random();
    Heard first(publisher.subscribe(generator, "node-1"));
    Heard second(publisher.subscribe(generator, "node-1"));
    EXPECT_EQ(publisher.subscriptions().at(generator).size(), 1u);

    publisher.send(generator, "name.collection");
    EXPECT_TRUE(first.values.empty());
    EXPECT_EQ(second.values, (std::vector<std::optional<std::string>>{"name.collection"}));
}

TEST(TextGeneratorPublisher, ValuesReachTheGeneratorsFollowersAndThoseOfAll)
{
    auto& publisher = *TextGeneratorPublisher::shared();
    const auto generator = UUID::random();
    const auto other = UUID::random();
    Heard a(publisher.subscribe(generator, "a"));
    Heard b(publisher.subscribe(generator, "b"));
    Heard elsewhere(publisher.subscribe(other, "a"));
    Heard everything(publisher.subscribeToAllValues("all"));
    Heard everythingAgain(publisher.subscribeToAllValues("all"));
    EXPECT_EQ(publisher.subscriptions().at(generator).size(), 2u);
    EXPECT_EQ(publisher.allValueSubscriptions().count({publisher.commonGeneratorIdentifier(), "all", {}}), 1u);

    publisher.setPublishedString("price", "999");
    publisher.send(generator, "price");
    publisher.send(generator, std::nullopt);
    const std::vector<std::optional<std::string>> both{"price", std::nullopt};
    EXPECT_EQ(a.values, both);
    EXPECT_EQ(b.values, both);
    EXPECT_TRUE(elsewhere.values.empty());
    EXPECT_TRUE(everything.values.empty());
    EXPECT_EQ(everythingAgain.values, both);

    // Nobody follows this generator: only those of every generator hear it.
    publisher.send(UUID::random(), "lonely");
    EXPECT_EQ(a.values.size(), 2u);
    EXPECT_EQ(everythingAgain.values.back(), "lonely");
    // Sending leaves the stores alone.
    EXPECT_EQ(publisher.publishedStrings().at("price"), "999");
    publisher.removePublishedString("price");
}

TEST(TextGeneratorPublisher, SessionResetEmptiesTheStoresQuietly)
{
    auto& publisher = *TextGeneratorPublisher::shared();
    const auto generator = UUID::random();
    Heard follower(publisher.subscribe(generator, "node"));
    Heard everything(publisher.subscribeToAllValues("reset-watcher"));
    const auto fill = [&] {
        publisher.setPublishedString("name", "Phone");
        publisher.setPublishedArray("name.collection", {"a", "b"});
    };
    const std::string name(vitrane::ui::userSessionResetNotification);
    // A page's own published values are not the generator's: a reset leaves them.
    const auto page = vitrane::ui::CompositeSettings::make();
    page->publishedValuesManager().publish(
        {vitrane::ui::PublishDestination::runtime, "selection", "", vitrane::ui::StringPublishedValue{"pro"}, ""},
        nullptr, true);

    // Posted on the main thread: emptied before the post returns.
    fill();
    platform::NotificationCenter::defaultCenter().post(name);
    EXPECT_TRUE(publisher.publishedStrings().empty());
    EXPECT_TRUE(publisher.publishedArrays().empty());

    // Posted elsewhere: emptied on the main queue, never under the main thread's feet.
    fill();
    std::thread poster([&] { platform::NotificationCenter::defaultCenter().post(name); });
    poster.join();
    EXPECT_EQ(publisher.publishedStrings().size(), 1u);
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return publisher.publishedStrings().empty() && publisher.publishedArrays().empty(); }));

    EXPECT_TRUE(follower.values.empty());
    EXPECT_TRUE(everything.values.empty());
    ASSERT_NE(page->publishedValuesManager().publishedValue("selection"), nullptr);
    EXPECT_EQ(publisher.subscriptions().at(generator).size(), 1u);

    // Stores keep what is set and forget what is removed.
    fill();
    publisher.removePublishedString("name");
    publisher.removePublishedArray("name.collection");
    EXPECT_TRUE(publisher.publishedStrings().empty());
    EXPECT_TRUE(publisher.publishedArrays().empty());
}

} // namespace
