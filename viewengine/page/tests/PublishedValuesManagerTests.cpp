#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/page/PublishedValuesManager.h"

using namespace vitrane::ui;

namespace {

PublishedValueDescriptor descriptor(std::string identifier, PublishedValue value, std::string source = "picker",
    PublishDestination destination = PublishDestination::environment)
{
    return {destination, std::move(identifier), "Picker Selection", std::move(value), std::move(source)};
}

// Records which subscriber heard which value.
struct Heard {
    std::vector<std::string> entries;

    PublishedValuesManager::Notify recorder(std::string subscriber)
    {
        return [this, subscriber](const PublishedValueDescriptor& d) {
            const auto* text = d.value.stringValue();
            entries.push_back(subscriber + ":" + d.identifier + "=" + (text ? *text : "[list]"));
        };
    }
};

} // namespace

TEST(PublishedValuesManager, PublishStoresOrRemovesAndAlwaysNotifiesOthers)
{
    PublishedValuesManager manager;
    const auto provider = testsupport::FixedContentProvider::make();
    Heard heard;
    manager.subscribe("color", "picker", heard.recorder("self"));
    manager.subscribe("color", "text", heard.recorder("text"));
    manager.subscribe("size", "text", heard.recorder("other name"));

    manager.publish(descriptor("color", StringPublishedValue{"red"}), provider.get(), false);
    ASSERT_NE(manager.publishedValue("color"), nullptr);
    EXPECT_EQ(*manager.publishedValue("color")->value.stringValue(), "red");
    // Only the flag sent to the provider carries false; subscribers hear it anyway.
    ASSERT_EQ(provider->log().contentActions.size(), 1u);
    const auto& sent = provider->log().contentActions[0];
    EXPECT_EQ(sent.type, ContentAction::ActionType::setEnvironmentValue);
    EXPECT_EQ(sent.contentType, ContentAction::ContentType::publishedString);
    EXPECT_EQ(sent.propertyName, "color");
    EXPECT_EQ(sent.propertyBinding, "red");
    EXPECT_FALSE(sent.shouldNotifySubscribers);

    // An empty value removes the entry, clears the provider's and is still announced.
    manager.publish(descriptor("color", StringPublishedValue{""}, "button"), provider.get(), true);
    EXPECT_EQ(manager.publishedValue("color"), nullptr);
    ASSERT_EQ(provider->log().contentActions.size(), 2u);
    EXPECT_EQ(provider->log().contentActions[1].propertyBinding, "");
    // Subscribers are called in no defined order.
    std::sort(heard.entries.begin(), heard.entries.end());
    EXPECT_EQ(heard.entries, (std::vector<std::string>{"self:color=", "text:color=", "text:color=red"}));
}

TEST(PublishedValuesManager, DestinationAndKindDecideWhatReachesTheProvider)
{
    PublishedValuesManager manager;
    const auto provider = testsupport::FixedContentProvider::make();

    manager.publish(
        descriptor("runtime", StringPublishedValue{"x"}, "v", PublishDestination::runtime), provider.get(), true);
    manager.publish(descriptor("no provider", StringPublishedValue{"x"}), nullptr, true);
    EXPECT_TRUE(provider->log().contentActions.empty());
    EXPECT_NE(manager.publishedValue("no provider"), nullptr);

    manager.publish(descriptor("sizes", ArrayPublishedValue{{"S", "M"}}), provider.get(), true);
    ASSERT_EQ(provider->log().contentActions.size(), 1u);
    const auto& sent = provider->log().contentActions[0];
    EXPECT_EQ(sent.contentType, ContentAction::ContentType::publishedCollection);
    EXPECT_EQ(sent.propertyBinding, "");
    EXPECT_EQ(sent.collectionBindings, (std::vector<std::string>{"S", "M"}));

    // Clearing drops an environment value, keeps a runtime one, and always reaches the provider.
    for (const char* name : {"sizes", "runtime"}) {
        ContentAction clear;
        clear.type = ContentAction::ActionType::clearEnvironmentValue;
        clear.propertyName = name;
        manager.perform(clear, *provider);
    }
    EXPECT_EQ(manager.publishedValue("sizes"), nullptr);
    EXPECT_NE(manager.publishedValue("runtime"), nullptr);
    EXPECT_EQ(provider->log().contentActions.size(), 3u);
}

TEST(PublishedValuesManager, SubscribingAgainReplacesAndPrefixesMatchAtTheStart)
{
    PublishedValuesManager manager;
    Heard heard;
    const auto first = manager.subscribe("name", "view", heard.recorder("first"));
    const auto second = manager.subscribe("name", "view", heard.recorder("second"));
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.subscriptionCount(), 1u);
    manager.publish(descriptor("name", StringPublishedValue{"v"}), nullptr, true);
    EXPECT_EQ(heard.entries, (std::vector<std::string>{"second:name=v"}));

    for (const char* name : {"gen.a", "gen.b", "gen", "xgen.c", "gen_d"})
        manager.publish(descriptor(name, StringPublishedValue{"v"}), nullptr, true);
    std::vector<std::string> found;
    for (const auto& d : manager.publishedValues("gen."))
        found.push_back(d.identifier);
    EXPECT_EQ(found, (std::vector<std::string>{"gen.a", "gen.b"}));
    EXPECT_EQ(manager.publishedValues("").size(), 6u);
}

TEST(PublishedValuesManager, DescriptorsCompareEveryField)
{
    const auto base = descriptor("n", StringPublishedValue{"a"});
    auto relabelled = base;
    relabelled.displayName = "Other";
    EXPECT_NE(base, relabelled);
    EXPECT_NE(PublishedValue(StringPublishedValue{}), PublishedValue(ArrayPublishedValue{}));
    EXPECT_EQ(descriptor("n", ArrayPublishedValue{{"a"}}), descriptor("n", ArrayPublishedValue{{"a"}}));
}
