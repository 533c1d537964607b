#include <gtest/gtest.h>

#include <boost/json/object.hpp>

#include "content/components/Component.h"
#include "content/components/LocalPersistentComponentData.h"
#include "content/components/tests/ComponentTestSupport.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFolder.h"
#include "content/files/PlatformError.h"
#include "foundation/extensions/Base64.h"
#include "testsupport/TempFolder.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace componenttests;
namespace fs = std::filesystem;

namespace {

constexpr const char* componentID = "1C0FFEE0-1111-4222-8333-944455556666";
constexpr const char* nestedID = "2D0FFEE0-1111-4222-8333-944455556666";

std::string recordText(const std::string& status = "COMPLETE", const std::string& extra = "")
{
    return R"({"settings":)" + settingsText("Hero") + R"(,"status":")" + status + R"(","componentIdentifiers":[")"
        + nestedID + R"("],"contentVersion":4)" + extra + "}";
}

class ComponentFolderTest : public testing::Test {
protected:
    // A component folder with the given manifest, properties file and tree.
    fs::path makeFolder(const std::string& manifest, const std::string& properties,
        const std::optional<std::string>& tree, const std::string& propertiesName = "properties.json")
    {
        const auto path = folder_.path() / (std::string(componentID) + ".qvcmp");
        writeText(path / "manifest.json", manifest);
        writeText(path / propertiesName, properties);
        if (tree)
            writeText(path / "viewData.json", *tree);
        else
            fs::remove(path / "viewData.json");
        return path;
    }
    static std::string manifest(int componentVersion, const std::string& extra = "")
    {
        return R"({"componentVersion":)" + std::to_string(componentVersion) + R"(,"identifier":")" + componentID + "\""
            + extra + "}";
    }
    std::shared_ptr<Component> read(const fs::path& path)
    {
        auto read = Component::read(folder_.path(), path);
        if (read.isFailure())
            throw std::runtime_error(read.error().description());
        return read.value();
    }

    testsupport::TempFolder folder_;
};

TEST_F(ComponentFolderTest, ManifestDefaultsAndRequiredKeys)
{
    const auto component = read(makeFolder(manifest(6), propertiesWithRecord(recordText()), viewTree("hero")));
    EXPECT_EQ(component->manifest.version, 1);
    EXPECT_EQ(component->manifest.componentProperties, "properties.json");
    EXPECT_EQ(component->status, ComponentStatus::complete);
    EXPECT_EQ(component->settings->name(), "Hero");
    EXPECT_EQ(component->contentVersion, 4);
    EXPECT_EQ(component->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(nestedID)});
    EXPECT_TRUE(component->components.empty());
    EXPECT_TRUE(component->containingPages.empty());
    EXPECT_EQ(std::string(component->decodedViewData()->name()), "hero");

    for (const char* broken :
        {R"({"componentVersion":6})", R"({"identifier":"1C0FFEE0-1111-4222-8333-944455556666"})", "not json"}) {
        const auto path = makeFolder(broken, propertiesWithRecord(recordText()), viewTree("hero"));
        EXPECT_TRUE(Component::read(folder_.path(), path).isFailure()) << broken;
    }
}

TEST_F(ComponentFolderTest, RecordsThatDoNotReadKeepTheDefaults)
{
    struct Case {
        std::string properties;
        ComponentStatus status;
        std::string name;
    };
    const Case cases[] = {
        {"[1,2]", ComponentStatus::draft, "Untitled Component"},
        {propertiesWithRecord("{}"), ComponentStatus::draft, "Untitled Component"},
        {R"({"com.vastel.vitrane.component.data":7})", ComponentStatus::draft, "Untitled Component"},
        {propertiesWithRecord(recordText("Draft")), ComponentStatus::draft, "Hero"},
    };
    for (const auto& testCase : cases) {
        const auto component = read(makeFolder(manifest(6), testCase.properties, viewTree("x")));
        EXPECT_EQ(component->status, testCase.status) << testCase.properties;
        EXPECT_EQ(component->settings->name(), testCase.name) << testCase.properties;
    }
    // Version 5 needs its tree file.
    EXPECT_TRUE(Component::read(folder_.path(), makeFolder(manifest(5), "{}", std::nullopt)).isFailure());
}

TEST_F(ComponentFolderTest, AVersion3FolderTakesItsTreeFromTheRecordAndMigrates)
{
    const auto tree = viewTree("from record");
    const auto record = R"({"settings":)" + settingsText("Old") + R"(,"status":"LOCAL","componentIdentifiers":[")"
        + nestedID + R"("],"viewData":")" + foundation::base64Encoded(tree) + R"("})";
    const auto path = makeFolder(manifest(3), propertiesWithRecord(record, R"(,"custom":true)"), viewTree("ignored"));
    const auto component = read(path);
    EXPECT_EQ(std::string(component->decodedViewData()->name()), "from record");
    EXPECT_NE(component->encodedViewData().find("\n"), std::string::npos);
    EXPECT_EQ(component->status, ComponentStatus::local);

    ASSERT_FALSE(component->write(path));
    const auto migrated = read(path);
    EXPECT_EQ(migrated->manifest.componentVersion, 6);
    EXPECT_TRUE(migrated->isEqual(*component, false));
    // The nested list survives though the nested components were never loaded.
    EXPECT_EQ(migrated->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(nestedID)});
    EXPECT_TRUE(migrated->properties().contains("custom"));
}

TEST_F(ComponentFolderTest, AReadThenWriteKeepsTheNestedList)
{
    const auto path = makeFolder(manifest(6), propertiesWithRecord(recordText()), viewTree("hero"));
    ASSERT_FALSE(read(path)->write(path));
    EXPECT_EQ(read(path)->componentIdentifiers, std::vector<foundation::UUID>{*foundation::UUID::fromString(nestedID)});
}

TEST_F(ComponentFolderTest, ThePropertiesFileNameMustBeAPlainName)
{
    writeText(folder_.path() / "outside.json", propertiesWithRecord(recordText()));
    const std::pair<const char*, const char*> cases[] = {
        {"custom.json", "custom.json"},
        {"../outside.json", "properties.json"},
        {"..", "properties.json"},
        {"sub/p.json", "properties.json"},
    };
    for (const auto& [named, used] : cases) {
        const auto path = makeFolder(manifest(6, std::string(R"(,"componentProperties":")") + named + "\""),
            propertiesWithRecord(recordText("DELETED")), viewTree("x"), "custom.json");
        fs::remove(path / "properties.json");
        const auto component = Component::read(folder_.path(), path);
        if (std::string(used) == "custom.json") {
            ASSERT_TRUE(component.isSuccess());
            EXPECT_EQ(component.value()->status, ComponentStatus::deleted);
            // Writing always uses "properties.json".
            ASSERT_FALSE(component.value()->writeLocalFiles(path));
            EXPECT_TRUE(fs::exists(path / "properties.json"));
        } else {
            EXPECT_TRUE(component.isFailure()) << named; // "properties.json" is not there
        }
        fs::remove_all(path);
    }
}

TEST_F(ComponentFolderTest, WritesReplaceFilesWholeAndReportFailures)
{
    const auto component = Component::make(*foundation::UUID::fromString(componentID));
    component->manifest.componentVersion = 3;
    component->setEncodedViewData(viewTree("hero"));
    const auto path = folder_.path() / "new" / "deeper" / "C.qvcmp";
    ASSERT_FALSE(component->write(path));
    EXPECT_EQ(component->manifest.componentVersion, 6);
    EXPECT_NE(readText(path / "manifest.json").find(R"("componentVersion":6)"), std::string::npos);
    const auto back = read(path);
    EXPECT_TRUE(back->isEqual(*component, true));
    EXPECT_EQ(std::distance(fs::directory_iterator(path), fs::directory_iterator()), 3); // no temporary files

    // Properties that JSON cannot hold fail the write and leave the file as it was.
    const auto before = readText(path / "properties.json");
    auto properties = component->properties();
    properties["bad"] = std::nan("");
    component->setProperties(std::move(properties));
    EXPECT_TRUE(component->writeLocalFiles(path));
    EXPECT_EQ(readText(path / "properties.json"), before);
}

TEST_F(ComponentFolderTest, InternalPropertiesReplaceThePropertiesAndTheSettings)
{
    const auto component = Component::make(foundation::UUID::random());
    const auto none = component->applyInternalProperties(R"({"a":1})");
    ASSERT_TRUE(none.isSuccess());
    EXPECT_FALSE(none.value());
    EXPECT_TRUE(component->properties().contains("a"));

    const auto record = component->applyInternalProperties(propertiesWithRecord(recordText()));
    ASSERT_TRUE(record.isSuccess());
    ASSERT_TRUE(record.value());
    EXPECT_EQ(component->settings->name(), "Hero");
    EXPECT_EQ(component->status, ComponentStatus::draft);
    EXPECT_TRUE(component->applyInternalProperties("{").isFailure());
}

TEST(PackageFolder, MadeWhenMissingAndAPlainFileFails)
{
    testsupport::TempFolder folder;
    const auto deep = folder.path() / "a" / "b" / "c";
    EXPECT_FALSE(createPackageFolderIfNeeded(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(createPackageFolderIfNeeded(deep));

    writeText(folder.path() / "plain", "keep");
    const auto failure = createPackageFolderIfNeeded(folder.path() / "plain");
    ASSERT_TRUE(failure);
    const auto* error = failure->as<PlatformError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain, "NSURLErrorDomain");
    EXPECT_EQ(error->code, -3000);
    EXPECT_TRUE(error->userInfo.empty());
    EXPECT_EQ(readText(folder.path() / "plain"), "keep");
}

} // namespace
