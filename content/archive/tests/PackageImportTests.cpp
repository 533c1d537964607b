#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "content/archive/PackageArchiveReader.h"
#include "content/archive/PackageManager.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/builder/BuilderSealing.h"
#include "content/components/Component.h"
#include "content/components/ComponentManager.h"
#include "content/pages/Page.h"
#include "content/pages/PageManager.h"
#include "content/sealing/SealedTexts.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntilGone.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace archivetests;
using foundation::UUID;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

UUID importUUID(const char* text)
{
    return *UUID::fromString(text);
}

const UUID frontID = importUUID("A1000000-0000-4000-8000-000000000001");
const UUID backID = importUUID("B2000000-0000-4000-8000-000000000002");
const UUID sharedID = importUUID("C3000000-0000-4000-8000-000000000003");
const UUID nestedID = importUUID("D4000000-0000-4000-8000-000000000004");
const UUID deepestID = importUUID("E5000000-0000-4000-8000-000000000005");
const UUID ownID = importUUID("F6000000-0000-4000-8000-000000000006");

std::shared_ptr<ViewData> pageTree(const std::string& title)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    root->setDisplayName(title);
    auto text = std::make_shared<ViewData>(ViewType::text);
    text->setContent(title + ".title");
    root->setViews({text});
    return root;
}

std::string titleOf(Page& page)
{
    return page.decodedViewData()->views().at(0)->content();
}

std::shared_ptr<Component> nestedIn(const std::vector<std::shared_ptr<Component>>& components, const UUID& identifier)
{
    const auto found = std::find_if(components.begin(), components.end(),
        [&](const auto& component) { return component->identifier() == identifier; });
    return found == components.end() ? nullptr : *found;
}

// A package of two pages: the front lists the shared and its own component, the back the shared
// one; the shared component nests one that nests another. Settings and page trees sealed with the
// test key; two locales of content sealed into "content_data".
class PackageImportTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto package = Package::make();
        package->settings()->setPackageName("Window display");
        auto shared = Component::make(sharedID);
        auto nested = Component::make(nestedID);
        nested->addComponent(Component::make(deepestID));
        shared->addComponent(nested);
        auto front = Page::make(frontID);
        front->setDecodedViewData(pageTree("front"));
        front->addComponent(shared);
        front->addComponent(Component::make(ownID));
        auto back = Page::make(backID);
        back->setDecodedViewData(pageTree("back"));
        back->addComponent(shared);
        package->addPages({front, back});

        ASSERT_TRUE(encryptTexts(*package->settings(), testKey()).isSuccess());
        for (const auto& page : package->pages())
            page->modifyDecodedViewData(
                [](ViewData& tree) { ASSERT_TRUE(encryptAllTexts(tree, testKey()).isSuccess()); });
        writePackage(*package, folder());
        writeFile(folder() / "content_data" / "en_US.txt",
            sealedContent(makeZip({{"en_US.json", R"({"title":"Hello"})"}, {"images/hero.txt", "hero"}})));
        writeFile(folder() / "content_data" / "de_DE.TXT", sealedContent(makeZip({{"de_DE.json", "{}"}})));
    }

    fs::path folder() const { return folder_.path() / "unpacked"; }
    PackageArchiveReader::Loaded import(const EncryptionKey& key = testKey())
    {
        return awaitOnMainLoop(reader_.importUnpackedPackage(folder(), key));
    }

    testsupport::TempFolder folder_{"package-import"};
    PackageArchiveReader reader_;
};

TEST_F(PackageImportTest, SealedContentSettingsAndPageTreesOpen)
{
    const auto imported = import();
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    const auto& package = *imported.value();
    EXPECT_EQ(package.settings()->packageName(), "Window display");
    EXPECT_EQ(filesBelow(folder() / "content_data"),
        (std::map<std::string, std::string>{{"en_US.json", R"({"title":"Hello"})"}, {"images/", ""},
            {"images/hero.txt", "hero"}, {"de_DE.json", "{}"}}));
    ASSERT_EQ(package.pages().size(), 2U);
    const auto front = package.page(frontID);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->decodedViewData()->displayName(), "front");
    EXPECT_EQ(titleOf(*front), "front.title");
    EXPECT_EQ(titleOf(*package.page(backID)), "back.title");
    // The opened tree is what the page now holds as bytes too.
    EXPECT_NE(front->encodedViewData().find("front.title"), std::string::npos);
}

// The content is unpacked while the package is read: a package keeping its assets in the content
// folder still lists what was unpacked there.
TEST_F(PackageImportTest, AssetsKeptInTheContentFolderListWhatWasUnpacked)
{
    const auto unpacked = folder_.path() / "assets-in-content";
    auto package = Package::make();
    package->manifest.assetsDirectory = PackageArchiveReader::contentDataFolderName;
    writePackage(*package, unpacked);
    std::vector<ZipEntry> entries;
    for (int index = 0; index < 40; ++index)
        entries.push_back({"hero" + std::to_string(index) + ".png", std::string(20000, 'x')});
    writeFile(unpacked / "content_data" / "en_US.txt", sealedContent(makeZip(entries)));

    const auto imported = awaitOnMainLoop(reader_.importUnpackedPackage(unpacked, testKey()));
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    std::set<std::string> names;
    for (const auto& asset : imported.value()->assets)
        names.insert(asset.name);
    EXPECT_EQ(names.size(), entries.size());
    EXPECT_TRUE(names.contains("hero0"));
    EXPECT_TRUE(names.contains("hero39"));
}

TEST_F(PackageImportTest, PagesAndComponentsAreReadAndLinked)
{
    const auto imported = import();
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    const auto front = imported.value()->page(frontID);
    const auto back = imported.value()->page(backID);
    ASSERT_TRUE(front && back);

    auto expected = std::vector<UUID>{sharedID, ownID};
    PageRecordKind::sortIdentifiers(expected);
    EXPECT_EQ(front->componentIdentifiers, expected);
    EXPECT_EQ(back->componentIdentifiers, std::vector<UUID>{sharedID});
    ASSERT_EQ(front->components().size(), 2U);

    const auto sharedOnFront = nestedIn(front->components(), sharedID);
    const auto sharedOnBack = nestedIn(back->components(), sharedID);
    ASSERT_TRUE(sharedOnFront && sharedOnBack);
    EXPECT_NE(sharedOnFront, sharedOnBack) << "read afresh for each page";
    for (const auto& shared : {sharedOnFront, sharedOnBack}) {
        const auto nested = nestedIn(shared->components, nestedID);
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->componentIdentifiers, std::vector<UUID>{deepestID});
        EXPECT_NE(nestedIn(nested->components, deepestID), nullptr);
    }
}

TEST_F(PackageImportTest, ThePassThroughKeyConvertsAndOpensNothingYetReadsEverything)
{
    const auto sealedName = readFile(folder() / "content_data" / "en_US.txt");
    const auto imported = import(EncryptionKey::shared());
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    EXPECT_EQ(readFile(folder() / "content_data" / "en_US.txt"), sealedName);
    EXPECT_TRUE(fs::exists(folder() / "content_data" / "de_DE.TXT"));
    EXPECT_NE(imported.value()->settings()->packageName(), "Window display");
    const auto front = imported.value()->page(frontID);
    ASSERT_NE(front, nullptr);
    EXPECT_NE(titleOf(*front), "front.title");
    EXPECT_EQ(front->components().size(), 2U);
}

TEST_F(PackageImportTest, APackageWithoutContentDataOrPagesImports)
{
    fs::remove_all(folder() / "content_data");
    auto imported = import();
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    EXPECT_EQ(imported.value()->pages().size(), 2U);

    writeFile(folder() / "pageIdentifiers.json", "[]");
    imported = import();
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    EXPECT_TRUE(imported.value()->pages().empty());
    EXPECT_TRUE(imported.value()->pageIdentifiers.empty());
}

TEST_F(PackageImportTest, FailuresEndTheImport)
{
    const auto earlier = import();
    ASSERT_TRUE(earlier.isSuccess());

    fs::remove(folder() / (backID.uuidString() + ".qvpg") / "manifest.json");
    EXPECT_TRUE(import().isFailure());
    EXPECT_EQ(earlier.value()->pages().size(), 2U) << "an earlier import is not affected";

    // A sealed file that does not verify ends the import before the package is read.
    writeFile(folder() / "content_data" / "fr_FR.txt", sealedContent(makeZip({{"fr_FR.json", "{}"}}), otherKey()));
    EXPECT_TRUE(import().isFailure());
    EXPECT_TRUE(fs::exists(folder() / "content_data" / "fr_FR.txt"));
}

// A component that lists itself, directly or through another, is loaded once on each path.
TEST_F(PackageImportTest, ComponentsListingThemselvesAreLoadedOnce)
{
    const UUID selfID = importUUID("01000000-0000-4000-8000-000000000001");
    const UUID aID = importUUID("02000000-0000-4000-8000-000000000002");
    const UUID bID = importUUID("03000000-0000-4000-8000-000000000003");
    auto package = Package::make();
    auto page = Page::make(frontID);
    // Written with the identifiers they list, without the objects.
    auto self = Component::make(selfID);
    self->componentIdentifiers = {selfID};
    auto a = Component::make(aID);
    auto b = Component::make(bID);
    b->componentIdentifiers = {aID};
    a->addComponent(b);
    page->addComponent(self);
    page->addComponent(a);
    package->addPages({page});
    const auto cyclic = folder_.path() / "cyclic";
    writePackage(*package, cyclic);

    const auto imported = awaitOnMainLoop(reader_.importUnpackedPackage(cyclic, testKey()));
    ASSERT_TRUE(imported.isSuccess()) << imported.error().description();
    const auto loaded = imported.value()->page(frontID);
    ASSERT_NE(loaded, nullptr);
    const auto loadedSelf = nestedIn(loaded->components(), selfID);
    ASSERT_NE(loadedSelf, nullptr);
    EXPECT_TRUE(loadedSelf->components.empty());
    const auto loadedA = nestedIn(loaded->components(), aID);
    ASSERT_NE(loadedA, nullptr);
    const auto loadedB = nestedIn(loadedA->components, bID);
    ASSERT_NE(loadedB, nullptr);
    EXPECT_TRUE(loadedB->components.empty());

    // Through the managers too, where the objects are shared.
    const auto shared = awaitOnMainLoop(reader_.loadPackage(cyclic));
    ASSERT_TRUE(shared.isSuccess()) << shared.error().description();
    const auto sharedA = nestedIn(shared.value()->page(frontID)->components(), aID);
    ASSERT_NE(sharedA, nullptr);
    EXPECT_TRUE(nestedIn(sharedA->components, bID)->components.empty());
}

TEST_F(PackageImportTest, ThroughTheManagersObjectsAreShared)
{
    auto first = awaitOnMainLoop(reader_.loadPackage(folder()));
    ASSERT_TRUE(first.isSuccess()) << first.error().description();
    const auto copy = reader_;
    auto again = awaitOnMainLoop(copy.loadPackage(folder()));
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value(), first.value()) << "copies of a reader share its caches";
    EXPECT_EQ(first.value()->pages().size(), 2U) << "a package read twice keeps its pages once";
    // No content converted and nothing opened on this road.
    EXPECT_TRUE(fs::exists(folder() / "content_data" / "en_US.txt"));

    const auto front = first.value()->page(frontID);
    const auto back = first.value()->page(backID);
    ASSERT_TRUE(front && back);
    const auto shared = nestedIn(front->components(), sharedID);
    EXPECT_EQ(nestedIn(back->components(), sharedID), shared);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->components.size(), 1U) << "a shared component keeps its nested components once";
    EXPECT_EQ(shared->componentIdentifiers, std::vector<UUID>{nestedID});

    const PackageArchiveReader separate;
    auto elsewhere = awaitOnMainLoop(separate.loadPackage(folder()));
    ASSERT_TRUE(elsewhere.isSuccess());
    EXPECT_NE(elsewhere.value(), first.value());
    EXPECT_NE(nestedIn(elsewhere.value()->page(frontID)->components(), sharedID), shared);
}

} // namespace
