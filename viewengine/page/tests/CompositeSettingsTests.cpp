#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/LogCapture.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/engine/VitraneError.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/engine/ExportStateManager.h"

using namespace vitrane::ui;

namespace {

boost::json::object properties(std::string_view json)
{
    return boost::json::parse(json).as_object();
}

bool anyLogStartsWith(const testsupport::LogCapture& log, std::string_view prefix)
{
    for (const auto& message : log.messages()) {
        if (message.starts_with(prefix))
            return true;
    }
    return false;
}

// Posts on the default centre and lets the main queue deliver it.
void postAndDeliver(const std::string& name, platform::AnyObject object = {})
{
    platform::NotificationCenter::defaultCenter().post(name, std::move(object));
    testsupport::drainMainLoop();
}

} // namespace

TEST(CompositeSettings, PropertiesGiveTheRecordsThatDecode)
{
    auto values = properties(R"({"a": {"type": "text", "text": "hello"}, "b": 4, "c": {"type": "unknown"}})");
    values["d"] = boost::json::object{{"type", "sliderValue"}, {"sliderValue", std::nan("")}};
    const auto settings = CompositeSettings::make(values);
    ASSERT_EQ(settings->stateProperties.size(), 1u);
    EXPECT_EQ(settings->stateProperties.at("a")->text, "hello");
}

TEST(CompositeSettings, PropertiesDictionaryFileReplacesTheRecordsOrIsReported)
{
    testsupport::TempFolder folder;
    const auto write = [&](const char* name, std::string_view text) {
        const auto path = folder.path() / name;
        std::ofstream(path) << text;
        return path;
    };
    const auto fromProperties = properties(R"({"y": {"type": "text", "text": "from properties"}})");

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::vector<std::string> keys;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"valid file",
            write("valid.json", R"({"x": {"type": "selectedDate", "selectedDate": "2024-05-01T10:00:00Z"}})"), {"x"},
            ""},
        {"one record without a type", write("bad.json", R"({"x": {"type": "text"}, "z": {"text": "no type"}})"), {"y"},
            "Error decoding PropertiesDictionary: "},
        {"not an object", write("list.json", "[1]"), {"y"}, "Error decoding PropertiesDictionary: "},
        {"missing file", folder.path() / "missing.json", {"y"},
            "No data for file file://" + (folder.path() / "missing.json").string()},
        {"a folder", folder.path(), {"y"}, "No data for file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        std::vector<VitraneError> errors;
        const auto subscription
            = VitraneErrorPublisher::subject().sink([&](const VitraneError& error) { errors.push_back(error); });
        const auto settings = CompositeSettings::make(c.file, fromProperties);
        std::vector<std::string> keys;
        for (const auto& [key, record] : settings->stateProperties)
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        if (c.logged.empty()) {
            EXPECT_TRUE(log.messages().empty());
        } else {
            EXPECT_TRUE(anyLogStartsWith(log, c.logged));
        }
        // Only an unreadable file is an error of the engine's stream, with the logged text.
        if (c.logged.starts_with("No data for file ")) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].kind, VitraneError::Kind::parsingError);
            EXPECT_TRUE(errors[0].message.starts_with(c.logged));
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST(CompositeSettings, StatePropertyLookupPrefersTheKeyThenTheFirstTag)
{
    const auto settings = CompositeSettings::make();
    ViewData node;
    node.setViewTags({"t1", "t2"});
    const auto byKey = std::make_shared<StateProperty>();
    const auto byTag = std::make_shared<StateProperty>();
    EXPECT_EQ(settings->stateProperty(node), nullptr);
    settings->stateProperties["t2"] = byTag;
    EXPECT_EQ(settings->stateProperty(node), byTag);
    settings->stateProperties[node.statePropertyKey()] = byKey;
    EXPECT_EQ(settings->stateProperty(node), byKey);
    ViewData untagged;
    EXPECT_EQ(settings->stateProperty(untagged), nullptr);
}

TEST(CompositeSettings, EntryIdentifierChangesOnlyAStoredRecord)
{
    const auto settings = CompositeSettings::make();
    std::vector<std::string> announced;
    auto subscription
        = settings->propertyActionPublisher.sink([&](const std::string& key) { announced.push_back(key); });
    settings->setEntryIdentifier("entry", "missing");
    settings->stateProperties["k"] = std::make_shared<StateProperty>();
    settings->setEntryIdentifier("entry", "k");
    EXPECT_EQ(settings->stateProperties["k"]->entryIdentifier, "entry");
    EXPECT_EQ(announced, std::vector<std::string>{"k"});
}

TEST(CompositeSettings, ExportNotificationsKeepTheFirstRequestAndTellTheSharedState)
{
    const auto shared = std::make_shared<ExportStateManager>();
    ExportStateManager::setShared(shared);
    const auto settings = CompositeSettings::make();
    std::vector<bool> flags;
    auto subscription = settings->isExporting.publisher().sink([&](bool exporting) {
        // The request is in place before the flag is announced.
        if (exporting) {
            EXPECT_TRUE(settings->screenCaptureRequest().has_value());
        }
        flags.push_back(exporting);
    });

    const auto first = platform::AnyObject::value(std::string("A"));
    postAndDeliver(CompositeSettings::willExportNotification(), first);
    postAndDeliver(CompositeSettings::willExportNotification(), platform::AnyObject::value(std::string("B")));
    EXPECT_TRUE(settings->isExporting.get());
    EXPECT_EQ(std::any_cast<platform::AnyObject>(settings->screenCaptureRequest()), first);
    EXPECT_TRUE(shared->isExporting());

    postAndDeliver(CompositeSettings::exportChangesCompleteNotification());
    EXPECT_TRUE(settings->isExporting.get());

    postAndDeliver(CompositeSettings::didCaptureImagesNotification());
    postAndDeliver(CompositeSettings::didCaptureImagesNotification());
    EXPECT_FALSE(settings->isExporting.get());
    EXPECT_FALSE(settings->screenCaptureRequest().has_value());
    EXPECT_FALSE(shared->isExporting());
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
}

TEST(CompositeSettings, ReleasedStoresLeaveNoObserversBehind)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto before = center.observerCount();
    auto settings = CompositeSettings::make();
    EXPECT_GT(center.observerCount(), before);
    settings.reset();
    EXPECT_EQ(center.observerCount(), before);
    // Notifications after the store is gone find nobody.
    postAndDeliver(CompositeSettings::willExportNotification());
    postAndDeliver(CompositeSettings::didCaptureImagesNotification());
}

TEST(CompositeSettings, DisclaimerUpdatesReachEveryLiveStoreOnce)
{
    const auto first = CompositeSettings::make();
    const auto second = CompositeSettings::make();
    std::vector<foundation::UUID> received;
    platform::Cancellables subscriptions;
    for (const auto& settings : {first, second})
        settings->dynamicDisclaimersChangePublisher.sink([&](const foundation::UUID& id) { received.push_back(id); })
            .store(subscriptions);

    const auto id = foundation::UUID::random();
    postAndDeliver(LegalDisclaimerManager::legalDisclaimersUpdatedNotification(), platform::AnyObject::value(id));
    postAndDeliver(LegalDisclaimerManager::legalDisclaimersUpdatedNotification(),
        platform::AnyObject::value(std::string("not an identifier")));
    EXPECT_EQ(received, (std::vector<foundation::UUID>{id, id}));
}

TEST(CompositeSettings, DisclaimerManagersAreKeptPerRootAndCoverTheCurrentTree)
{
    auto root = std::make_shared<ViewData>();
    auto child = std::make_shared<ViewData>();
    auto grandchild = std::make_shared<ViewData>();
    child->setViews({grandchild});
    root->setViews({child});
    const auto settings = CompositeSettings::make();

    const auto manager = settings->legalDisclaimerManager(root);
    EXPECT_EQ(CompositeSettings::legalDisclaimerManagerCovering(*grandchild), manager);
    EXPECT_EQ(CompositeSettings::legalDisclaimerManager(manager->id()), manager);

    root->setViews({});
    EXPECT_EQ(settings->legalDisclaimerManager(root), manager);
    EXPECT_EQ(CompositeSettings::legalDisclaimerManagerCovering(*grandchild), nullptr);
    EXPECT_EQ(manager->allViewDataIDs().size(), 1u);
    EXPECT_EQ(CompositeSettings::legalDisclaimerManager(foundation::UUID::random()), nullptr);
}

TEST(CompositeSettings, ADisclaimerManagerAndItsTreeGoWithTheLastStoreThatAskedForIt)
{
    auto root = std::make_shared<ViewData>();
    root->setViews({std::make_shared<ViewData>()});
    const std::weak_ptr<ViewData> tree = root;
    const auto rootId = root->identifier();
    auto first = CompositeSettings::make();
    auto second = CompositeSettings::make();
    std::weak_ptr<LegalDisclaimerManager> manager = first->legalDisclaimerManager(root);
    EXPECT_EQ(second->legalDisclaimerManager(root), manager.lock());
    root.reset();

    first.reset();
    EXPECT_TRUE(CompositeSettings::legalDisclaimerManagers().contains(rootId));
    second.reset();
    EXPECT_FALSE(CompositeSettings::legalDisclaimerManagers().contains(rootId));
    EXPECT_TRUE(manager.expired());
    EXPECT_TRUE(tree.expired());
}
