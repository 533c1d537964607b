#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "content/components/Component.h"
#include "content/files/JSONCoding.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "content/builder/BuilderSealing.h"
#include "content/builder/RecordPersistence.h"
#include "foundation/coding/CodingError.h"
#include "testsupport/TempFolder.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

const auto pageIdentifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const auto lowIdentifier = *foundation::UUID::fromString("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
const auto highIdentifier = *foundation::UUID::fromString("E0000000-C51C-4BF4-9960-E1C80E27ABA0");

EncryptionKey folderKey()
{
    auto key = EncryptionKey::make("gIGCg4SFhoeIiYqLjI2Oj5CRkpOUlZaXmJmam5ydnp8=");
    EXPECT_TRUE(key.isSuccess());
    return key.value();
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void putFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::shared_ptr<ViewData> textNode(const std::string& content)
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setContent(content);
    return node;
}

// A root of kind "view" holding a "view" node with a text inside, and a text beside it.
std::shared_ptr<ViewData> nestedTree()
{
    auto inner = std::make_shared<ViewData>(ViewType::view);
    inner->setViews({textNode("inside")});
    auto root = std::make_shared<ViewData>(ViewType::view);
    root->setViews({inner, textNode("beside")});
    return root;
}

TEST(VersionSixPageFolder, WritesASealedStrippedCopyAndReadsItBack)
{
    testsupport::TempFolder folder;
    const auto key = folderKey();
    auto page = Page::make(pageIdentifier);
    page->settings->setName("Home");
    page->status = PageStatus::complete;
    page->componentIdentifiers = {lowIdentifier, highIdentifier};
    page->setDecodedViewData(nestedTree());
    ASSERT_FALSE(PagePersistence::write(*page, folder.path(), key));

    EXPECT_EQ(fileText(folder.path() / "manifest.json"),
        "{\n  \"identifier\" : \"" + pageIdentifier.uuidString() + "\",\n  \"pageVersion\" : 6\n}");
    EXPECT_EQ(fileText(folder.path() / "status.json"), "\"COMPLETE\"");
    auto identifiers = decodeJSON<std::vector<std::string>>(fileText(folder.path() / "componentIdentifiers.json"));
    ASSERT_TRUE(identifiers.isSuccess());
    EXPECT_EQ(identifiers.value(), (std::vector<std::string>{highIdentifier.uuidString(), lowIdentifier.uuidString()}));

    const auto viewData = fileText(folder.path() / "viewData.json");
    EXPECT_EQ(viewData.find("inside"), std::string::npos);
    EXPECT_EQ(viewData.find("beside"), std::string::npos); // sealed
    auto written = decodeViewDataOnLargeStack(viewData);
    ASSERT_TRUE(written.isSuccess());
    ASSERT_EQ(written.value()->views().size(), 2U); // the root keeps its children
    EXPECT_TRUE(written.value()->views()[0]->views().empty());
    EXPECT_EQ(page->decodedViewData()->views()[0]->views().size(), 1U); // the page's own tree

    auto read = Page::make(foundation::UUID::random());
    ASSERT_FALSE(PagePersistence::read(*read, folder.path(), key));
    EXPECT_EQ(read->identifier(), pageIdentifier);
    EXPECT_EQ(read->manifest.pageVersion, 6);
    EXPECT_EQ(read->status, PageStatus::complete);
    EXPECT_EQ(read->settings->name(), "Home");
    EXPECT_EQ(read->componentIdentifiers, (std::vector<foundation::UUID>{highIdentifier, lowIdentifier}));
    ASSERT_EQ(read->decodedViewData()->views().size(), 2U);
    EXPECT_EQ(read->decodedViewData()->views()[1]->content(), "beside");

    // A second write of the same page differs only in sealed values.
    testsupport::TempFolder again;
    ASSERT_FALSE(PagePersistence::write(*page, again.path(), key));
    for (const char* name : {"manifest.json", "settings.json", "status.json", "componentIdentifiers.json"})
        EXPECT_EQ(fileText(again.path() / name), fileText(folder.path() / name)) << name;
}

TEST(VersionSixPageFolder, ComponentObjectsNameTheIdentifiers)
{
    testsupport::TempFolder folder;
    auto component = Component::make(pageIdentifier);
    component->componentIdentifiers = {highIdentifier};
    component->components = {Component::make(lowIdentifier), Component::make(highIdentifier)};
    ASSERT_FALSE(ComponentPersistence::write(*component, folder.path(), folderKey()));
    auto identifiers = decodeJSON<std::vector<std::string>>(fileText(folder.path() / "componentIdentifiers.json"));
    ASSERT_TRUE(identifiers.isSuccess());
    EXPECT_EQ(identifiers.value(), (std::vector<std::string>{highIdentifier.uuidString(), lowIdentifier.uuidString()}));
    EXPECT_NE(fileText(folder.path() / "manifest.json").find("\"componentVersion\" : 6"), std::string::npos);

    auto read = Component::make(foundation::UUID::random());
    ASSERT_FALSE(ComponentPersistence::read(*read, folder.path(), folderKey(), ComponentStatus::deleted));
    EXPECT_EQ(read->identifier(), pageIdentifier);
    EXPECT_EQ(read->status, ComponentStatus::deleted);
}

TEST(VersionSixPageFolder, StatusRules)
{
    testsupport::TempFolder folder;
    const auto key = folderKey();
    ASSERT_FALSE(PagePersistence::write(*Page::make(pageIdentifier), folder.path(), key));
    putFile(folder.path() / "status.json", "\"ARCHIVED\"");
    auto page = Page::make(pageIdentifier);
    page->status = PageStatus::local;
    ASSERT_FALSE(PagePersistence::read(*page, folder.path(), key));
    EXPECT_EQ(page->status, PageStatus::draft);

    std::filesystem::remove(folder.path() / "status.json");
    std::filesystem::remove(folder.path() / "creator_version.json");
    page->creatorVersion = {"0.1", "7"};
    ASSERT_FALSE(PagePersistence::read(*page, folder.path(), key, PageStatus::complete));
    EXPECT_EQ(page->status, PageStatus::complete);
    EXPECT_EQ(page->creatorVersion.appVersion, "0.1"); // no file, kept
    EXPECT_TRUE(PagePersistence::read(*page, folder.path(), key).has_value());

    putFile(folder.path() / "creator_version.json", "[]");
    EXPECT_TRUE(PagePersistence::read(*page, folder.path(), key, PageStatus::complete).has_value());
}

// The kind of a decoding error that ended a read.
std::optional<foundation::coding::CodingError::Kind> codingErrorOf(const std::optional<foundation::AnyError>& failure)
{
    const auto* error = failure ? failure->as<foundation::coding::CodingError>() : nullptr;
    return error ? std::optional(error->kind) : std::nullopt;
}

// The bytes of one sealed box holding the tree's JSON, as such a file holds them.
std::string sealedTreeBytes(const EncryptionKey& key)
{
    const auto tree = encodeOnLargeStack(*nestedTree());
    EXPECT_TRUE(tree.isSuccess());
    const auto box = sealBox(key, tree.value());
    EXPECT_TRUE(box.isSuccess());
    return std::string(box.value().begin(), box.value().end());
}

TEST(VersionSixPageFolder, AViewDataFileSealedWholeOpensOnlyForVersionSix)
{
    testsupport::TempFolder folder;
    const auto key = folderKey();
    ASSERT_FALSE(PagePersistence::write(*Page::make(pageIdentifier), folder.path(), key));
    const auto box = sealedTreeBytes(key);
    putFile(folder.path() / "viewData.json", box);

    auto page = Page::make(pageIdentifier);
    ASSERT_FALSE(PagePersistence::read(*page, folder.path(), key));
    ASSERT_EQ(page->decodedViewData()->views().size(), 2U);
    EXPECT_EQ(page->decodedViewData()->views()[0]->views()[0]->content(), "inside");

    // The box as hexadecimal text is no such file: it is read as the bytes it is.
    putFile(folder.path() / "viewData.json", hexString(foundation::Data(box.begin(), box.end())));
    auto error = codingErrorOf(PagePersistence::read(*page, folder.path(), key));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, foundation::coding::CodingError::Kind::dataCorrupted);

    // Another manifest version: the first decoding error ends the read.
    putFile(folder.path() / "viewData.json", box);
    putFile(
        folder.path() / "manifest.json", R"({"identifier":")" + pageIdentifier.uuidString() + R"(","pageVersion":7})");
    error = codingErrorOf(PagePersistence::read(*page, folder.path(), key));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, foundation::coding::CodingError::Kind::dataCorrupted);

    // A box that does not open: the second decoding's error.
    ASSERT_FALSE(PagePersistence::write(*Page::make(pageIdentifier), folder.path(), key));
    auto damaged = box;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
    putFile(folder.path() / "viewData.json", damaged);
    error = codingErrorOf(PagePersistence::read(*page, folder.path(), key));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, foundation::coding::CodingError::Kind::dataCorrupted);

    // Any other decoding error is the file's own.
    putFile(folder.path() / "viewData.json", "[1]");
    error = codingErrorOf(PagePersistence::read(*page, folder.path(), key));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(*error, foundation::coding::CodingError::Kind::dataCorrupted);
}

TEST(VersionSixPageFolder, AComponentViewDataFileSealedWholeOpensToo)
{
    testsupport::TempFolder folder;
    const auto key = folderKey();
    ASSERT_FALSE(ComponentPersistence::write(*Component::make(pageIdentifier), folder.path(), key));
    putFile(folder.path() / "viewData.json", sealedTreeBytes(key));

    auto component = Component::make(lowIdentifier);
    ASSERT_FALSE(ComponentPersistence::read(*component, folder.path(), key));
    EXPECT_EQ(component->manifest.identifier, pageIdentifier);
    ASSERT_EQ(component->decodedViewData()->views().size(), 2U);
    EXPECT_EQ(component->decodedViewData()->views()[1]->content(), "beside");
}

} // namespace
