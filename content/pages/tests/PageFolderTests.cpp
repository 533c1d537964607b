#include <gtest/gtest.h>

#include <cmath>

#include <boost/json/object.hpp>

#include "content/components/Component.h"
#include "content/files/PlatformError.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/pages/tests/PageTestSupport.h"
#include "foundation/extensions/Base64.h"
#include "testsupport/TempFolder.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace pagetests;
namespace fs = std::filesystem;

namespace {

constexpr const char* pageID = "1A0FFEE0-1111-4222-8333-944455556666";
constexpr const char* usedID = "3B0FFEE0-1111-4222-8333-944455556666";

std::string pageRecord(const std::string& status = "COMPLETE", const std::string& extra = "")
{
    return R"({"settings":)" + settingsText("Home") + R"(,"status":")" + status + R"(","componentIdentifiers":[")"
        + usedID + R"("],"contentVersion":4)" + extra + "}";
}

class PageFolderTest : public testing::Test {
protected:
    // A page folder with the given manifest, properties file (none when absent) and tree.
    fs::path makeFolder(const std::string& manifest, const std::optional<std::string>& properties,
        const std::optional<std::string>& tree, const std::string& propertiesName = "properties.json")
    {
        const auto path = folder_.path() / (std::string(pageID) + ".qvpg");
        fs::remove_all(path);
        writeText(path / "manifest.json", manifest);
        if (properties)
            writeText(path / propertiesName, *properties);
        if (tree)
            writeText(path / "viewData.json", *tree);
        return path;
    }
    static std::string manifest(int pageVersion, const std::string& extra = "")
    {
        return R"({"pageVersion":)" + std::to_string(pageVersion) + R"(,"identifier":")" + pageID + "\"" + extra + "}";
    }
    std::shared_ptr<Page> read(const fs::path& path)
    {
        auto read = Page::read(folder_.path(), path);
        if (read.isFailure())
            throw std::runtime_error(read.error().description());
        return read.value();
    }

    testsupport::TempFolder folder_;
};

TEST_F(PageFolderTest, ManifestDefaultsRequiredKeysAndTheCurrentForm)
{
    const auto page = read(makeFolder(manifest(7), propertiesWithRecord(pageRecord()), viewTree("home")));
    EXPECT_EQ(page->manifest.version, 1);
    EXPECT_EQ(page->manifest.pageProperties, "properties.json");
    EXPECT_EQ(page->status, PageStatus::complete);
    EXPECT_EQ(page->settings->name(), "Home");
    EXPECT_EQ(page->settings->currentUser(), 7);
    EXPECT_EQ(page->contentVersion, 4);
    EXPECT_EQ(page->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(usedID)});
    EXPECT_TRUE(page->containingPackages.empty());
    EXPECT_FALSE(page->duplicateOfPage);
    EXPECT_EQ(std::string(page->decodedViewData()->name()), "home");

    for (const char* broken :
        {R"({"pageVersion":7})", R"({"identifier":"1A0FFEE0-1111-4222-8333-944455556666"})", "not json"}) {
        const auto path = makeFolder(broken, propertiesWithRecord(pageRecord()), viewTree("home"));
        EXPECT_TRUE(Page::read(folder_.path(), path).isFailure()) << broken;
    }
    // The current form needs its tree file.
    EXPECT_TRUE(Page::read(folder_.path(), makeFolder(manifest(7), "{}", std::nullopt)).isFailure());
    // A manifest of the version 6 storage, with settings of its own and no properties file: a draft
    // with empty lists and the settings of "settings.json".
    auto path = makeFolder(manifest(6), std::nullopt, viewTree("v6"));
    writeText(path / "settings.json", settingsText("Stored"));
    const auto stored = read(path);
    EXPECT_EQ(stored->status, PageStatus::draft);
    EXPECT_EQ(stored->settings->name(), "Stored");
    EXPECT_TRUE(stored->componentIdentifiers.empty());
    EXPECT_TRUE(stored->properties().empty());
    // The local data's settings win over "settings.json".
    path = makeFolder(manifest(6), propertiesWithRecord(pageRecord()), viewTree("v6"));
    writeText(path / "settings.json", settingsText("Stored"));
    EXPECT_EQ(read(path)->settings->name(), "Home");
    // A properties file that is not JSON fails the load.
    EXPECT_TRUE(Page::read(folder_.path(), makeFolder(manifest(7), "{", viewTree("x"))).isFailure());
}

TEST_F(PageFolderTest, LocalDataThatDoesNotReadKeepsTheRestOfTheFolder)
{
    const std::pair<const char*, std::string> cases[] = {
        {"not a string", R"({"com.vastel.vitrane.page.data":12,"other":"kept"})"},
        {"not a record", propertiesWithRecord("{}", R"(,"other":"kept")")},
        {"an array", R"([1,2])"},
    };
    for (const auto& [what, properties] : cases) {
        const auto page = read(makeFolder(manifest(7), properties, viewTree("x")));
        EXPECT_EQ(page->status, PageStatus::draft) << what;
        EXPECT_EQ(page->settings->name(), "Untitled Page") << what;
        EXPECT_TRUE(page->componentIdentifiers.empty()) << what;
    }
    // An unknown status is ignored.
    const auto page = read(makeFolder(manifest(7),
        propertiesWithRecord(R"({"settings":)" + settingsText("A", R"(,"quelmProduct":"P")")
            + R"(,"status":"ARCHIVED","componentIdentifiers":[],"contentVersion":1})"),
        viewTree("x")));
    EXPECT_EQ(page->status, PageStatus::draft);
    EXPECT_EQ(page->contentVersion, 1);
}

TEST_F(PageFolderTest, AVersion3FolderTakesItsTreeFromTheRecordAndMigrates)
{
    const auto tree = viewTree("from record");
    const auto record = R"({"settings":)" + settingsText("Old") + R"(,"status":"LOCAL","componentIdentifiers":[")"
        + usedID + R"("],"viewData":")" + foundation::base64Encoded(tree) + R"("})";
    const auto path = makeFolder(manifest(3, R"(,"pageProperties":"legacy.json")"),
        propertiesWithRecord(record, R"(,"custom":[1,{"a":null}])"), viewTree("ignored"), "legacy.json");
    const auto page = read(path);
    EXPECT_EQ(std::string(page->decodedViewData()->name()), "from record");
    EXPECT_EQ(page->manifest.pageVersion, 3);
    EXPECT_EQ(page->status, PageStatus::local);

    ASSERT_FALSE(page->write(path));
    const auto manifestText = readText(path / "manifest.json");
    EXPECT_NE(manifestText.find(R"("pageVersion":7)"), std::string::npos);
    // The manifest keeps the name it gave; the page writes "properties.json" all the same.
    EXPECT_NE(manifestText.find(R"("pageProperties":"legacy.json")"), std::string::npos);
    EXPECT_NE(readText(path / "viewData.json").find("from record"), std::string::npos);
    fs::rename(path / "properties.json", path / "legacy.json");
    const auto migrated = read(path);
    EXPECT_EQ(migrated->manifest.pageVersion, 7);
    EXPECT_TRUE(migrated->isEqual(*page, false));
    // The component list survives though the components were never loaded.
    EXPECT_EQ(migrated->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(usedID)});
    EXPECT_EQ(migrated->properties().at("custom"), page->properties().at("custom"));

    // The legacy form needs its properties file and a tree that decodes.
    fs::remove(path / "legacy.json");
    auto legacy = makeFolder(manifest(3), std::nullopt, viewTree("x"));
    EXPECT_TRUE(Page::read(folder_.path(), legacy).isFailure());
    const auto brokenTree = R"({"settings":)" + settingsText("Old") + R"(,"status":"LOCAL","componentIdentifiers":[],)"
        + R"("viewData":")" + foundation::base64Encoded("[1]") + R"("})";
    legacy = makeFolder(manifest(3), propertiesWithRecord(brokenTree), viewTree("x"));
    EXPECT_TRUE(Page::read(folder_.path(), legacy).isFailure());
}

TEST_F(PageFolderTest, AReadThenWriteKeepsTheComponentList)
{
    const auto path = makeFolder(manifest(7), propertiesWithRecord(pageRecord()), viewTree("home"));
    ASSERT_FALSE(read(path)->write(path));
    EXPECT_EQ(read(path)->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(usedID)});
}

// A list stored in another order (written by hand, or by an older program) is kept in the order
// every write gives it, so the page reads back equal once written.
TEST_F(PageFolderTest, AComponentListStoredOutOfOrderReadsAsItIsWritten)
{
    const auto record = R"({"settings":)" + settingsText("Home") + R"(,"status":"COMPLETE","componentIdentifiers":[")"
        + usedID + R"(","f00afee0-1111-4222-8333-944455556666"],"contentVersion":4})";
    const auto path = makeFolder(manifest(7), propertiesWithRecord(record), viewTree("home"));
    const auto page = read(path);
    const std::vector<foundation::UUID> sorted{
        *foundation::UUID::fromString("F00AFEE0-1111-4222-8333-944455556666"), *foundation::UUID::fromString(usedID)};
    EXPECT_EQ(page->componentIdentifiers, sorted);
    const auto written = folder_.path() / "written.qvpg";
    ASSERT_FALSE(page->write(written));
    const auto again = read(written);
    EXPECT_EQ(again->componentIdentifiers, sorted);
    EXPECT_TRUE(page->isEqual(*again, false));
}

TEST_F(PageFolderTest, ComponentsAreListedGreatestTextFirst)
{
    const auto page = Page::make(std::string("Home"));
    std::vector<std::shared_ptr<Component>> components;
    for (const char* id : {"10000000-0000-4000-8000-000000000000", "C0000000-0000-4000-8000-000000000000",
             "70000000-0000-4000-8000-000000000000"}) {
        components.push_back(Component::make(*foundation::UUID::fromString(id)));
        page->addComponent(components.back());
    }
    const auto path = folder_.path() / "P.qvpg";
    ASSERT_FALSE(page->write(path));
    const auto record = readText(path / "properties.json");
    const auto c = record.find("C0000000");
    const auto seven = record.find("70000000");
    const auto one = record.find("10000000");
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(c, seven);
    EXPECT_LT(seven, one);

    page->addComponent(components[0]);
    EXPECT_EQ(page->components().size(), 4u);
    EXPECT_EQ(page->componentIdentifiers.size(), 4u);
    page->removeComponent(components[0]);
    EXPECT_EQ(page->components().size(), 2u);
    EXPECT_EQ(page->componentIdentifiers,
        (std::vector<foundation::UUID>{components[1]->identifier(), components[2]->identifier()}));
}

TEST_F(PageFolderTest, WritesFailWholeAndReport)
{
    writeText(folder_.path() / "plain", "keep");
    const auto page = Page::make(std::string("Home"));
    const auto failure = page->write(folder_.path() / "plain");
    ASSERT_TRUE(failure);
    const auto* error = failure->as<PlatformError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, -3000);
    EXPECT_EQ(readText(folder_.path() / "plain"), "keep");

    // Properties that JSON cannot hold fail the write, leave the file as it was, and save() goes on
    // to the tree.
    const auto path = folder_.path() / "P.qvpg";
    ASSERT_FALSE(page->write(path));
    const auto before = readText(path / "properties.json");
    auto properties = page->properties();
    properties["bad"] = std::nan("");
    page->setProperties(std::move(properties));
    EXPECT_TRUE(page->writeLocalFiles(path));
    EXPECT_EQ(readText(path / "properties.json"), before);
    fs::remove(path / "viewData.json");
    page->save(path);
    EXPECT_EQ(readText(path / "properties.json"), before);
    EXPECT_TRUE(fs::exists(path / "viewData.json"));
}

TEST_F(PageFolderTest, ThePropertiesFileNameMustBeAPlainName)
{
    writeText(folder_.path() / "outside.json", propertiesWithRecord(pageRecord("DELETED")));
    const std::pair<const char*, bool> cases[]
        = {{"custom.json", true}, {"../outside.json", false}, {"..", false}, {"sub/p.json", false}};
    for (const auto& [named, read] : cases) {
        const auto path = makeFolder(manifest(7, std::string(R"(,"pageProperties":")") + named + "\""),
            propertiesWithRecord(pageRecord("DELETED")), viewTree("x"), "custom.json");
        const auto page = Page::read(folder_.path(), path);
        ASSERT_TRUE(page.isSuccess()) << named;
        // Any other name falls back to the missing "properties.json": no local data.
        EXPECT_EQ(page.value()->status, read ? PageStatus::deleted : PageStatus::draft) << named;
    }
}

TEST_F(PageFolderTest, InternalPropertiesReplaceThePropertiesAndTheSettings)
{
    const auto page = Page::make(foundation::UUID::random());
    const auto none = page->applyInternalProperties(R"({"a":1})");
    ASSERT_TRUE(none.isSuccess());
    EXPECT_FALSE(none.value());
    EXPECT_TRUE(page->properties().contains("a"));

    const auto record = page->applyInternalProperties(propertiesWithRecord(pageRecord()));
    ASSERT_TRUE(record.isSuccess());
    ASSERT_TRUE(record.value());
    EXPECT_EQ(page->settings->name(), "Home");
    EXPECT_EQ(record.value()->contentVersion, 4);
    EXPECT_EQ(page->status, PageStatus::draft);
    EXPECT_FALSE(page->properties().contains("a"));
    EXPECT_TRUE(page->applyInternalProperties("{").isFailure());
}

} // namespace
