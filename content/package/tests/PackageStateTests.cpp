#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/builder/PackageEditing.h"
#include "content/components/Component.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/tests/PackageTestFolder.h"
#include "content/pages/Page.h"
#include "content/support/AttachmentManager.h"
#include "foundation/coding/Coding.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"

using namespace vitrane::core;

namespace {

foundation::UUID stateTestIdentifier(char first)
{
    std::string text = "00000000-0000-4000-8000-000000000000";
    text[0] = first;
    return *foundation::UUID::fromString(text);
}

Product stateTestProduct(const std::string& name)
{
    Product product;
    product.name = name;
    product.manufacturerPartNumber = name + "LL/A";
    return product;
}

class PackageStateTest : public testing::Test {
protected:
    PackageStateTest()
    {
        for (const auto status : {Page::Status::local, Page::Status::draft, Page::Status::complete}) {
            auto page = Page::make(foundation::UUID::random());
            page->status = status;
            pages_.push_back(page);
        }
        localComponent_->status = Component::Status::local;
        deletedComponent_->status = Component::Status::deleted;
        pages_[0]->addComponent(localComponent_);
        pages_[1]->addComponent(deletedComponent_);
        package_->addPages(pages_);
    }

    std::vector<std::shared_ptr<Page>> pages_;
    std::shared_ptr<Component> localComponent_ = Component::make(foundation::UUID::random());
    std::shared_ptr<Component> deletedComponent_ = Component::make(foundation::UUID::random());
    std::shared_ptr<Package> package_ = Package::make();
};

TEST_F(PackageStateTest, LocalToDraftTurnsOnlyLocalPagesAndComponentsIntoDrafts)
{
    EXPECT_EQ(package_->status(), PackageStatus::local);
    EXPECT_EQ(package_->pendingPackageStatus, PackageStatus::draft);
    package_->assignStatus(PackageStatus::draft);
    EXPECT_EQ(pages_[0]->status, Page::Status::draft);
    EXPECT_EQ(pages_[2]->status, Page::Status::complete);
    EXPECT_EQ(localComponent_->status, Component::Status::draft);
    EXPECT_EQ(deletedComponent_->status, Component::Status::deleted);
    EXPECT_EQ(package_->pendingPackageStatus, PackageStatus::draft);
}

TEST_F(PackageStateTest, OtherTransitionsChangeNoPageButAlwaysThePendingStatus)
{
    package_->assignStatus(PackageStatus::review);
    EXPECT_EQ(package_->pendingPackageStatus, PackageStatus::review);
    package_->assignStatus(PackageStatus::local);
    package_->pendingPackageStatus = PackageStatus::archived;
    EXPECT_EQ(package_->pendingPackageStatus, PackageStatus::archived);
    pages_[1]->status = Page::Status::local;
    package_->assignStatus(PackageStatus::draft);
    package_->assignStatus(PackageStatus::draft);
    package_->assignStatus(PackageStatus::local);
    EXPECT_EQ(pages_[0]->status, Page::Status::draft);
    EXPECT_EQ(package_->pendingPackageStatus, PackageStatus::local);

    auto fresh = Package::make();
    auto page = Page::make(foundation::UUID::random());
    page->status = Page::Status::local;
    fresh->addPages({page});
    fresh->assignStatus(PackageStatus::review);
    fresh->assignStatus(PackageStatus::draft);
    EXPECT_EQ(page->status, Page::Status::local);
}

TEST_F(PackageStateTest, SetStatusAssignsOnTheMainQueueAndThenCompletes)
{
    std::vector<PackageStatus> seen;
    const auto watch = package_->statusPublisher().sink([&](PackageStatus status) { seen.push_back(status); });
    const auto done = setStatus(*package_, PackageStatus::draft);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return done.isCompleted(); }));
    EXPECT_EQ(package_->status(), PackageStatus::draft);
    EXPECT_EQ(pages_[0]->status, Page::Status::draft);
    EXPECT_EQ(seen, (std::vector<PackageStatus>{PackageStatus::local, PackageStatus::draft}));
}

TEST_F(PackageStateTest, EveryStoreAssignmentResetsTheLocaleAndTheInspectedCountry)
{
    Store store = Store::defaultStore();
    store.storeNumber = "R100";
    store.defaultLocale = "fr_CA";
    store.country.countryName = "Canada";
    store.country.countryCode2L = "CA";
    store.country.countryCode3L = "CAN";
    int announced = 0;
    const auto watch = package_->objectWillChange().sink([&](auto) { ++announced; });
    package_->setStore(store);
    EXPECT_EQ(package_->currentLocale(), "fr_CA");
    EXPECT_EQ(package_->dataInspectorFilter()->filteredCountries().countryCode2L, "CA");
    EXPECT_EQ(package_->country().countryCode3L, "CAN");
    EXPECT_GE(announced, 2);

    package_->setCurrentLocale("en_CA");
    package_->dataInspectorFilter()->setFilteredCountries(Country::unitedStates());
    package_->setStore(store);
    EXPECT_EQ(package_->currentLocale(), "fr_CA");
    EXPECT_EQ(package_->dataInspectorFilter()->filteredCountries().countryCode2L, "CA");
}

TEST_F(PackageStateTest, OnlyAChangedHeroProductListIsPosted)
{
    std::vector<std::vector<Product>> posted;
    const auto watch
        = platform::NotificationCenter::defaultCenter().observe(std::string(Package::heroProductChangedNotification),
            {}, std::nullopt, [&](const platform::Notification& note) {
                if (const auto* products = note.object.get<std::vector<Product>>())
                    posted.push_back(*products);
            });
    const std::vector<Product> products{stateTestProduct("A"), stateTestProduct("B")};
    package_->setHeroProducts(products);
    package_->setHeroProducts(products);
    package_->setHeroProducts({products[1], products[0]});
    ASSERT_EQ(posted.size(), 2U);
    EXPECT_EQ(posted[0], products);
    EXPECT_EQ(posted[1], package_->heroProducts());
}

class StateTestTracker final : public vitrane::ui::EventTracker {
public:
    void track(const vitrane::ui::Event&) override { }
};

TEST_F(PackageStateTest, TheTrackerIsWeakAndSharedWithTheAnalyticsFront)
{
    auto tracker = std::make_shared<StateTestTracker>();
    package_->setTracker(tracker);
    EXPECT_EQ(vitrane::ui::AnalyticsStub::shared().tracker(), tracker);
    package_->setTracker(nullptr);
    EXPECT_FALSE(vitrane::ui::AnalyticsStub::shared().tracker());
    package_->setTracker(tracker);
    tracker.reset();
    EXPECT_FALSE(package_->tracker());
}

TEST_F(PackageStateTest, DerivedValuesAndTheContentRequestSource)
{
    EXPECT_FALSE(package_->assetsURL());
    EXPECT_FALSE(websitesURL(*package_));
    EXPECT_FALSE(package_->dataURL());
    EXPECT_FALSE(package_->queryURL());
    EXPECT_EQ(package_->effectiveIdentifier(), package_->identifier());
    package_->url = "/packages/p.qvpkg";
    package_->manifest.assetsDirectory = "../elsewhere";
    package_->manifest.packageWebsites = "sites";
    EXPECT_EQ(package_->assetsURL(), std::filesystem::path("/packages/p.qvpkg/assets"));
    EXPECT_EQ(websitesURL(*package_), std::filesystem::path("/packages/p.qvpkg/sites"));
    EXPECT_EQ(package_->dataURL(), std::filesystem::path("/packages/p.qvpkg/data.json"));
    EXPECT_EQ(package_->queryURL(), std::filesystem::path("/packages/p.qvpkg/query.json"));
    const auto preview = foundation::UUID::random();
    package_->setPreviewPackageID(preview);
    EXPECT_EQ(package_->effectiveIdentifier(), preview);
    EXPECT_EQ(package_->identifierString(), package_->manifest.identifier.uuidString());

    package_->settings()->setIsPreAnnounce(true);
    package_->setAccessories({stateTestProduct("Case")});
    const QVXContentRequest request(*package_, Country::unitedStates(), false, {}, true, false);
    EXPECT_TRUE(request.preAnnounced);
    EXPECT_EQ(request.packageId, preview.uuidString());
    EXPECT_EQ(request.accessories, (std::vector<std::string>{"CaseLL/A"}));
}

TEST_F(PackageStateTest, PagesAreFoundAndComponentsThroughAllPages)
{
    EXPECT_EQ(package_->page(pages_[1]->identifier()), pages_[1]);
    EXPECT_EQ(package_->component(deletedComponent_->identifier()), deletedComponent_);
    EXPECT_EQ(package_->allComponents().size(), 2U);
    removePage(*package_, *pages_[1]);
    EXPECT_FALSE(package_->component(deletedComponent_->identifier()));
    EXPECT_EQ(package_->pageIdentifiers.size(), 2U);
}

TEST_F(PackageStateTest, AttachmentsAreCopiedIntoTheFolderAndFailuresPassedOn)
{
    packagetests::TemporaryFolder folder;
    packagetests::writeText(folder.path() / "source" / "notes.pdf", "pdf");
    const auto manager = AttachmentManager::make();
    manager->addAttachment(folder.path() / "source" / "notes.pdf").wait(platform::DispatchTime::distantFuture());
    package_->settings()->setAttachments(manager);
    const auto copied
        = package_->writeAttachments(folder.path() / "package").wait(platform::DispatchTime::distantFuture());
    ASSERT_TRUE(copied);
    EXPECT_FALSE(*copied);
    const auto attachments = manager->attachments().wait(platform::DispatchTime::distantFuture());
    ASSERT_TRUE(attachments && attachments->size() == 1);
    EXPECT_EQ(packagetests::readText(
                  folder.path() / "package" / "Attachments" / attachments->front().id.uuidString() / "notes.pdf"),
        "pdf");

    std::filesystem::remove(folder.path() / "source" / "notes.pdf");
    const auto failed
        = package_->writeAttachments(folder.path() / "other").wait(platform::DispatchTime::distantFuture());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(*failed);
    testsupport::drainMainLoop();
}

// A downloaded manifest must not point the scans outside the package folder.
TEST_F(PackageStateTest, AssetsAndWebsitesAreReadFromTheManifestsPlainNamesOnly)
{
    packagetests::TemporaryFolder folder;
    const auto packageFolder = folder.path() / "p.qvpkg";
    packagetests::writeText(packageFolder / "assets" / "inside.png", "x");
    packagetests::writeText(folder.path() / "outside" / "secret.png", "x");
    packagetests::writeText(packageFolder / "sites" / "shop" / "index.html", "x");
    package_->manifest.assetsDirectory = "../outside";
    package_->manifest.packageWebsites = "sites";
    loadAssets(*package_, packageFolder);
    ASSERT_EQ(package_->assets.size(), 1U);
    EXPECT_EQ(package_->assets.front().name, "inside");
    package_->loadWebsites(packageFolder);
    ASSERT_EQ(package_->websites.size(), 1U);
    EXPECT_EQ(package_->websites.front().name, "shop");
    package_->manifest.packageWebsites = "missing";
    package_->loadWebsites(packageFolder);
    EXPECT_EQ(package_->websites.size(), 1U);
}

TEST(PackageLocalDataTest, TheRecordTravelsAsTextInsideTheProperties)
{
    LocalPersistentPackageData record;
    record.status = "NOT-A-STATUS";
    record.pageIdentifiers = {stateTestIdentifier('F'), stateTestIdentifier('1')};
    record.contentVersion = 4;
    record.localData = std::vector<ContentDataDictionary>{};
    boost::json::object properties{{"color", "blue"}};
    const auto text = packagePropertiesText(properties, record);
    ASSERT_TRUE(text.isSuccess());
    const auto read = readPackageProperties(text.value());
    ASSERT_TRUE(read.isSuccess());
    ASSERT_TRUE(read.value().localData);
    EXPECT_EQ(*read.value().localData, record);
    EXPECT_EQ(read.value().properties->at("color"), "blue");

    const auto objectEntry = readPackageProperties(R"({"a":1,"com.vastel.vitrane.package.data":{"status":"LOCAL"}})");
    ASSERT_TRUE(objectEntry.isSuccess());
    EXPECT_FALSE(objectEntry.value().localData);
    EXPECT_EQ(objectEntry.value().properties->size(), 2U);
    const auto missingStatus
        = readPackageProperties(R"({"com.vastel.vitrane.package.data":"{\"pageIdentifiers\":[]}"})");
    ASSERT_TRUE(missingStatus.isSuccess());
    EXPECT_FALSE(missingStatus.value().localData);
}

TEST(PackageLocalDataTest, PageIdentifiersAreWrittenGreatestTextFirst)
{
    const auto text
        = pageIdentifiersText({stateTestIdentifier('1'), stateTestIdentifier('F'), stateTestIdentifier('A')});
    const auto read = parsePageIdentifiers(text);
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value(),
        (std::vector<foundation::UUID>{stateTestIdentifier('F'), stateTestIdentifier('A'), stateTestIdentifier('1')}));
    EXPECT_NE(text.find('\n'), std::string::npos);
}

} // namespace
