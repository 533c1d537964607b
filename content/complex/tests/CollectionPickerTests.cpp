#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/complex/CollectionPickerData.h"
#include "content/complex/CollectionPickerManager.h"
#include "content/complex/CollectionPickerView.h"
#include "content/complex/SelectedDeviceSubject.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ColorInfo.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
namespace pui = platform::ui;
namespace vui = vitrane::ui;

namespace {

class PickerDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* pickerDisplay = testing::AddGlobalTestEnvironment(new PickerDisplay);

ContentDataEntry pickerEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

ContentDataEntry pickerCollection(const std::string& identifier, std::vector<ContentDataEntry> items)
{
    auto entry = ContentDataEntry("public.collection", identifier, identifier, std::nullopt, "", false);
    entry.collection = std::move(items);
    return entry;
}

std::vector<std::string> identifiersOf(const std::vector<BindingIdentifier>& bindings)
{
    std::vector<std::string> out;
    for (const auto& binding : bindings)
        out.push_back(binding.identifier);
    return out;
}

// A template cell: a fixed rectangle of one colour.
std::shared_ptr<ViewData> swatch(const std::string& hex)
{
    auto node = std::make_shared<ViewData>(vui::ViewType::rectangle);
    vui::ColorInfo colour;
    colour.colorSelection = vui::ColorSelection::hex;
    colour.hexValue = hex;
    node->setColor(colour);
    node->setWidth(40);
    node->setHeight(40);
    return node;
}

// A node variation whose general data holds the given settings fields.
vui::ViewDataVariation variationOf(const vui::Condition& condition, const std::string& json)
{
    auto data = std::make_shared<ViewData>(vui::ViewType::custom);
    data->setGeneralData({json.begin(), json.end()});
    return {"variation", condition, data};
}

class RecordingTracker final : public vui::EventTracker {
public:
    void track(const vui::Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

class CollectionPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options a, b and c (c without a value); the order b.x, a.y; a dictionary "shelf" with
        // two sub-dictionaries, one without a value.
        ContentDataDictionary root;
        root.identifier = "root";
        root.title = "Root";
        auto order = pickerCollection("order", {pickerEntry("b.x", "B"), pickerEntry("a.y", "A")});
        auto bound = pickerEntry("z.1", "Z");
        bound.collectionItemBinding = "c.linked";
        order.collection->push_back(bound);
        root.entries = std::vector<ContentDataEntry>{
            pickerCollection(
                "options", {pickerEntry("a", "Alpha"), pickerEntry("b", "Beta"), pickerEntry("c", std::nullopt)}),
            order};
        ContentDataDictionary shelf;
        shelf.identifier = "rootshelf";
        shelf.title = "Shelf";
        ContentDataDictionary first;
        first.identifier = "rootshelf.one";
        first.value = "One";
        ContentDataDictionary second;
        second.identifier = "rootshelf.two";
        shelf.dictionaries = std::vector<ContentDataDictionary>{first, second};
        root.dictionaries = std::vector<ContentDataDictionary>{shelf};
        auto content = std::make_shared<ContentData>();
        content->loadData({root});
        package_->contentDataForAllLocales()[package_->currentLocale()] = content;
    }
    void TearDown() override
    {
        CollectionPickerManager::removeManagers(*package_);
        globallySelectedDeviceSubject().send(std::nullopt);
        // The environment's entries outlive packages: later pickers would restore them.
        for (const char* name : {"s", "t", "m"})
            EnvironmentContentProvider::provider(package_)->clearEntry(name, false);
        testsupport::drainMainLoop();
    }

    std::shared_ptr<ViewData> pickerNode(CollectionPickerData settings, std::string name = "picker")
    {
        auto node = std::make_shared<ViewData>(vui::ViewType::custom);
        node->setContent("collectionPicker");
        node->setName(std::move(name));
        auto text = foundation::coding::encode(settings).value();
        node->setGeneralData({text.begin(), text.end()});
        node->setViews({swatch("FF0000"), swatch("00FF00"), swatch("0000FF")});
        return node;
    }
    static CollectionPickerData settings(std::string selectionProperty = "s")
    {
        CollectionPickerData data;
        data.collectionIdentifier = "options";
        data.selectionProperty = std::move(selectionProperty);
        return data;
    }
    std::shared_ptr<CollectionPickerManager> manager(const std::shared_ptr<ViewData>& node)
    {
        return CollectionPickerManager::manager(provider_, node);
    }
    // A picker view in the page's environment.
    pui::View pickerView(const std::shared_ptr<ViewData>& node)
    {
        return CollectionPickerView::make(node, provider_, adapter_, settings_)
            .environment<vui::CompositeSettingsKey>(settings_)
            .environment<vui::ViewContextAdapterKey>(adapter_);
    }
    std::shared_ptr<CollectionPickerManager> managerOf(const std::shared_ptr<ViewData>& node)
    {
        return CollectionPickerManager::registered(node->statePropertyKey());
    }

    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<PackageContentProvider> provider_ = PackageContentProvider::make(package_);
    std::shared_ptr<vui::CompositeSettings> settings_ = vui::CompositeSettings::make();
    std::shared_ptr<vui::ViewContextAdapter> adapter_ = vui::ViewContextAdapter::defaultAdapter();
};

} // namespace

TEST(CollectionPickerOrder, SortOrderFiltersAndOrdersByOptionPrefix)
{
    const auto bindings = [](std::vector<std::string> ids) {
        std::vector<BindingIdentifier> out;
        for (auto& id : ids)
            out.push_back({"", std::move(id)});
        return out;
    };
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> order;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {"b.x", "a.y"}, {"b", "a"}},
        {{"ab", "a"}, {"a.1"}, {"a"}},
        {{"a"}, {"a.1.2"}, {"a"}},
        {{"c", "a", "b"}, {}, {"c", "a", "b"}},
        {{"a", "b"}, {"b.1", "a.2", "b.3"}, {"b", "a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identifiersOf(CollectionPickerView::orderedOptions(bindings(c.options), bindings(c.order))), c.shown)
            << c.order.size();
    }
}

TEST_F(CollectionPicker, ListsCollectionEntriesAndFallsBackToDictionaries)
{
    auto data = settings();
    data.sortOrderIdentifier = "order";
    const auto picker = manager(pickerNode(data));
    const auto items = picker->items();
    ASSERT_EQ(identifiersOf(items), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(items[0].displayName, "Alpha");
    EXPECT_EQ(items[2].displayName, "Unknown");
    // A collection-item binding stands for its element.
    EXPECT_EQ(identifiersOf(picker->sortOrder()), (std::vector<std::string>{"b.x", "a.y", "c.linked"}));

    auto fromDictionary = settings();
    fromDictionary.collectionIdentifier = "rootshelf";
    fromDictionary.sortOrderIdentifier = "rootshelf";
    const auto shelf = manager(pickerNode(fromDictionary, "shelf"));
    const auto subs = shelf->items();
    ASSERT_EQ(identifiersOf(subs), (std::vector<std::string>{"rootshelf.one", "rootshelf.two"}));
    EXPECT_EQ(subs[1].displayName, "Unknown");
    EXPECT_TRUE(shelf->sortOrder().empty()) << "no dictionary fallback for the order";
}

TEST_F(CollectionPicker, TemplateHoldsThreeStacksAndTheDefaultSettings)
{
    const auto node = templateViewData(ComplexViewType::collectionPicker);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->views().size(), 3u);
    for (const auto& child : node->views())
        EXPECT_EQ(child->viewType(), vui::ViewType::vstack);
    EXPECT_EQ(vui::decodedGeneralData<CollectionPickerData>(*node), CollectionPickerData::defaultValue());
}

TEST_F(CollectionPicker, PublishesUnderTheSelectionNameAndOtherNodesFollow)
{
    const auto publisher = manager(pickerNode(settings("s"), "first"));
    const auto follower = manager(pickerNode(settings("s"), "second"));
    publisher->observeSelection(adapter_, settings_);
    follower->observeSelection(adapter_, settings_);
    int publisherRestores = 0;
    // A restore of the publisher would be a second publication; count publications instead.
    auto& values = settings_->publishedValuesManager();
    values.subscribe(
        "CollectionPicker.s", "COUNTER", [&](const vui::PublishedValueDescriptor&) { ++publisherRestores; });

    publisher->select({"Beta", "b"}, adapter_, settings_, true);
    const auto* published = values.publishedValue("CollectionPicker.s");
    ASSERT_TRUE(published);
    EXPECT_EQ(*published->value.stringValue(), "b");
    EXPECT_EQ(published->displayName, "Collection Picker Selection");
    EXPECT_EQ(published->sourceViewIdentifier, publisher->viewData().identifier().uuidString());
    const auto environment = EnvironmentContentProvider::provider(package_);
    ASSERT_TRUE(environment->customEntry("s"));
    EXPECT_EQ(environment->customEntry("s")->identifier, "b");
    EXPECT_TRUE(environment->customEntry("s")->replaceForCurrentDevice);
    // The follower took it over with an empty display name and did not publish again.
    EXPECT_EQ(follower->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(follower->selectedIdentifier.get().displayName, "");
    EXPECT_EQ(publisherRestores, 1);
    EXPECT_EQ(publisher->selectedIdentifier.get().displayName, "Beta");

    // The same option again publishes nothing.
    publisher->select({"Beta", "b"}, adapter_, settings_, true);
    EXPECT_EQ(publisherRestores, 1);

    // A context's published value name replaces the property in both places.
    auto context = std::make_shared<vui::ViewContextAdapter>();
    vui::ViewContext named;
    named.publishedValueName = "t";
    context->setContext(named);
    publisher->select({"", "a"}, context, settings_, true);
    ASSERT_TRUE(values.publishedValue("CollectionPicker.t"));
    EXPECT_EQ(environment->customEntry("t")->identifier, "a");
    EXPECT_EQ(*values.publishedValue("CollectionPicker.s")->value.stringValue(), "b");

    // An empty name records the choice and publishes nothing.
    const auto silent = manager(pickerNode(settings(""), "silent"));
    const auto before = values.publishedValues().size();
    silent->select({"", "c"}, adapter_, settings_, true);
    EXPECT_EQ(silent->selectedIdentifier.get().identifier, "c");
    EXPECT_EQ(values.publishedValues().size(), before);
    EXPECT_EQ(silent->selectionKey(*adapter_), "");

    // A picker built later restores the published value.
    const auto later = manager(pickerNode(settings("s"), "later"));
    later->restoreSelection(adapter_, settings_);
    EXPECT_EQ(later->selectedIdentifier.get().identifier, "b");
}

TEST_F(CollectionPicker, OptionStatesFollowTheRulesInOrder)
{
    Product hero;
    hero.customClassCode = "X";
    hero.customSubClassCode = "Y";
    package_->setHeroProducts({hero});

    auto device = settings();
    device.pickerType = CollectionPickerType::devicePicker;
    const auto devicePicker = manager(pickerNode(device, "device"));
    EXPECT_EQ(devicePicker->state("X.Y", *adapter_), CollectionPickerState::disabled);
    EXPECT_EQ(devicePicker->state("a", *adapter_), CollectionPickerState::normal);
    device.disableForCurrentDevice = false;
    EXPECT_EQ(manager(pickerNode(device, "device2"))->state("X.Y", *adapter_), CollectionPickerState::normal);

    const auto custom = manager(pickerNode(settings(), "custom"));
    EXPECT_EQ(custom->state("X.Y", *adapter_), CollectionPickerState::normal);
    // Before any choice the option with an empty identifier is the selected one.
    EXPECT_EQ(custom->state("", *adapter_), CollectionPickerState::selected);

    // The picker's own condition applies when the context's equals the default.
    auto disabling = settings();
    disabling.disableOptionCondition = vui::CompositeCondition(vui::ConditionJoiner::or_, {vui::Condition::any()});
    const auto conditioned = manager(pickerNode(disabling, "conditioned"));
    auto context = std::make_shared<vui::ViewContextAdapter>();
    EXPECT_EQ(conditioned->state("a", *context), CollectionPickerState::disabled);
    vui::ViewContext never;
    never.disablePickerOptionCondition.condition = vui::CompositeCondition::never();
    context->setContext(never);
    EXPECT_EQ(conditioned->state("a", *context), CollectionPickerState::normal);
}

TEST_F(CollectionPicker, DeviceSelectionEventNamesTheChosenDevice)
{
    auto tracker = std::make_shared<RecordingTracker>();
    vui::AnalyticsStub::shared().setTracker(tracker);
    auto device = settings();
    device.pickerType = CollectionPickerType::devicePicker;
    const auto node = pickerNode(device, "tracked");
    vui::UserEvent event;
    event.eventTrigger = vui::UserEventTrigger::selectedDevice;
    event.setEventName("Picked <deviceselected>");
    node->setUserEvents({event});
    const auto picker = manager(node);
    trackCollectionPickerDeviceSelection(*picker, *node, *provider_, "device.model.xyz");
    trackCollectionPickerDeviceSelection(*picker, *node, *provider_, "xyz");
    EXPECT_EQ(tracker->names, (std::vector<std::string>{"Picked xyz", "Picked xyz"}));

    const auto quiet = pickerNode(device, "quiet");
    trackCollectionPickerDeviceSelection(*manager(quiet), *quiet, *provider_, "xyz");
    EXPECT_EQ(tracker->names.size(), 2u);
    vui::AnalyticsStub::shared().setTracker(nullptr);
}

TEST_F(CollectionPicker, SessionResetAndSelectedDeviceReachManagersOnTheMainThread)
{
    auto device = settings();
    device.pickerType = CollectionPickerType::devicePicker;
    globallySelectedDeviceSubject().send(std::string("compare.device"));
    testsupport::drainMainLoop();
    const auto picker = manager(pickerNode(device, "follower"));
    EXPECT_EQ(picker->globallySelectedDeviceId(), std::optional<std::string>("compare.device"));
    EXPECT_EQ(picker->selectedIdentifier.get().identifier, "");

    const auto custom = manager(pickerNode(settings(""), "reset"));
    custom->select({"", "b"}, adapter_, settings_, true);
    // Posted from another thread: nothing changes until the main queue runs.
    std::thread poster([] {
        platform::NotificationCenter::defaultCenter().post(std::string(vui::userSessionResetNotification));
        globallySelectedDeviceSubject().send(std::string("other.device"));
    });
    poster.join();
    EXPECT_EQ(custom->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(picker->globallySelectedDeviceId(), std::optional<std::string>("compare.device"));
    testsupport::drainMainLoop();
    EXPECT_EQ(custom->selectedIdentifier.get().identifier, "");
    // The reset ran first, then the new device came.
    EXPECT_EQ(picker->globallySelectedDeviceId(), std::optional<std::string>("other.device"));
}

TEST_F(CollectionPicker, SharedManagersAndPackageClose)
{
    const auto node = pickerNode(settings(), "shared");
    const auto first = manager(node);
    const auto second = PackageContentProvider::make(package_);
    const auto again = CollectionPickerManager::manager(second, node);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->packageContentProvider(), second);

    auto otherPackage = Package::make();
    otherPackage->manifest.identifier = foundation::UUID::random();
    const auto foreignNode = pickerNode(settings(), "foreign");
    CollectionPickerManager::manager(PackageContentProvider::make(otherPackage), foreignNode);
    package_->close();
    EXPECT_FALSE(managerOf(node));
    EXPECT_TRUE(managerOf(foreignNode));
    CollectionPickerManager::removeManagers(*otherPackage);
    EXPECT_FALSE(managerOf(foreignNode));
}

TEST_F(CollectionPicker, GridCellsShowTheirStateAndTakeTaps)
{
    auto grid = settings();
    grid.isLazyGrid = false;
    grid.countPerRow = 3;
    grid.columnSpacing = 0;
    const auto node = pickerNode(grid, "grid");
    pui::ViewHost host(pickerView(node), {120, 40});
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    const auto red = pui::Color::rgb(1, 0, 0);
    const auto green = pui::Color::rgb(0, 1, 0);
    auto bitmap = host.render();
    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(20, 20), red));
    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(60, 20), red));
    EXPECT_TRUE(testsupport::ui::tapAt(host, {60, 20}));
    testsupport::ui::pumpUntilIdle(host);
    bitmap = host.render();
    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(60, 20), green));
    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(20, 20), red));
    EXPECT_EQ(managerOf(node)->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(*settings_->publishedValuesManager().publishedValue("CollectionPicker.s")->value.stringValue(), "b");
}

TEST_F(CollectionPicker, DisabledCellsShowTheirTemplateAndTakeNoTap)
{
    auto device = settings();
    device.pickerType = CollectionPickerType::devicePicker;
    device.isLazyGrid = false;
    device.countPerRow = 3;
    device.columnSpacing = 0;
    Product hero;
    hero.customClassCode = "X";
    hero.customSubClassCode = "Y";
    package_->setHeroProducts({hero});
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries = std::vector<ContentDataEntry>{
        pickerCollection("options", {pickerEntry("a", "A"), pickerEntry("X.Y", "Here")})};
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    package_->contentDataForAllLocales()[package_->currentLocale()] = content;
    const auto node = pickerNode(device, "disabled");
    pui::ViewHost host(pickerView(node), {120, 40});
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    auto bitmap = host.render();
    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(60, 20), pui::Color::rgb(0, 0, 1)));
    EXPECT_FALSE(testsupport::ui::tapAt(host, {60, 20}));
    EXPECT_FALSE(managerOf(node)->globallySelectedDeviceId());
}

TEST_F(CollectionPicker, MenuTogglesAlwaysSelectAndRunTheActionsAgain)
{
    auto menu = settings("m");
    menu.pickerStyle = CollectionPickerStyle::menu;
    vui::Action record;
    record.action = vui::Action::ActionType::setData;
    record.key = "picked";
    menu.onSelectionActions = {record};
    int actionsRun = 0;
    auto runs = settings_->actionPublisher.sink([&](const vui::StateProperties&) { ++actionsRun; });
    const auto node = pickerNode(menu, "menu");
    // A variation would turn it into a grid: the style is read without them.
    node->setVariations({variationOf(vui::Condition::any(), R"({"pickerStyle": "Grid", "countPerRow": 5})")});
    const auto view = pickerView(node);
    pui::ViewHost host(view, {400, 300});
    testsupport::ui::pumpUntilIdle(host);
    const auto description = host.description();
    EXPECT_NE(description.find("Toggle"), std::string::npos) << description;
    const auto frame = host.frame("b");
    ASSERT_TRUE(frame) << testsupport::ui::framesById(host);
    const auto picker = managerOf(node);
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*frame)));
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(picker->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(actionsRun, 1);
    // Turning the selected option's toggle off keeps it selected and runs the actions again.
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*frame)));
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(picker->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(actionsRun, 2);
}

TEST_F(CollectionPicker, GridFollowsResolvedColumnsAndOrder)
{
    struct Case {
        const char* name;
        bool variationHolds;
        bool rowMajor;
        bool lazy;
        // Where "c" and "b" land relative to "a".
        bool cOnFirstRow;
        bool bRightOfA;
    };
    const Case cases[] = {
        {"two columns", false, true, false, false, true},
        {"variation gives three", true, true, false, true, true},
        {"column-major fills columns", false, false, true, true, false},
        {"row-major lazy fills rows", false, true, true, false, true},
    };
    int serial = 0;
    for (const auto& c : cases) {
        auto grid = settings("");
        grid.isLazyGrid = c.lazy;
        grid.usesRowMajorOrder = c.rowMajor;
        const auto node = pickerNode(grid, "columns" + std::to_string(++serial));
        node->setVariations(
            {variationOf(c.variationHolds ? vui::Condition::any() : vui::Condition::never(), R"({"countPerRow": 3})")});
        pui::ViewHost host(pickerView(node), {300, 300});
        testsupport::ui::pumpUntilIdle(host);
        const auto a = host.frame("a");
        const auto b = host.frame("b");
        const auto third = host.frame("c");
        ASSERT_TRUE(a && b && third) << c.name << testsupport::ui::framesById(host);
        EXPECT_EQ(third->origin.y == a->origin.y, c.cOnFirstRow) << c.name << testsupport::ui::framesById(host);
        EXPECT_EQ(b->origin.x > a->origin.x, c.bRightOfA) << c.name << testsupport::ui::framesById(host);
    }
}

TEST_F(CollectionPicker, ViewsOfOneNodeShareTheSelection)
{
    auto grid = settings("");
    grid.isLazyGrid = false;
    grid.countPerRow = 3;
    grid.columnSpacing = 0;
    const auto node = pickerNode(grid, "twice");
    pui::ViewHost first(pickerView(node), {120, 40});
    pui::ViewHost second(pickerView(node), {120, 40});
    testsupport::ui::pumpUntilIdle(first);
    testsupport::ui::pumpUntilIdle(second);
    EXPECT_TRUE(testsupport::ui::tapAt(first, {100, 20}));
    testsupport::ui::pumpUntilIdle(first);
    testsupport::ui::pumpUntilIdle(second);
    ASSERT_TRUE(testsupport::ui::waitForPictures(second));
    EXPECT_TRUE(testsupport::ui::sameColor(second.render().pixel(100, 20), pui::Color::rgb(0, 1, 0)));
}
