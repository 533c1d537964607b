#include "app/videos/ZMMItem.h"

#include <gtest/gtest.h>

namespace {

using vitrane::app::MediaListError;
using vitrane::app::ZMMItem;

constexpr const char* validList = R"([
  {"expirationDate": 1700000000, "type": "CURRENT", "extra": true,
   "zmmFiles": [{"zmmFileName": "a.webm", "zmmFileTotalSize": 10, "cdnUrl": "https://cdn.example/a", "md5": "AB"}],
   "playlistMetadataFiles": [{"playlistMetadataFileName": "playlist.json", "cdnUrl": "https://cdn.example/p", "md5": "cd"}]},
  {"expirationDate": null, "type": "FALLBACK", "zmmFiles": [], "playlistMetadataFiles": []}
])";

TEST(ZMMItemDecoding, AListDecodesEveryFieldAndIgnoresUnknownKeys)
{
    const auto items = vitrane::app::decodeMediaList(validList);
    ASSERT_TRUE(items.isSuccess()) << items.error().description();
    ASSERT_EQ(items.value().size(), 2u);
    const auto& current = items.value()[0];
    EXPECT_EQ(current.type, ZMMItem::ZMMType::current);
    EXPECT_EQ(current.expirationDate, 1700000000);
    ASSERT_EQ(current.zmmFiles.size(), 1u);
    EXPECT_EQ(current.zmmFiles[0], (ZMMItem::ZMMFile{"a.webm", 10, "https://cdn.example/a", "AB"}));
    ASSERT_EQ(current.playlistMetadataFiles.size(), 1u);
    EXPECT_EQ(current.playlistMetadataFiles[0].playlistMetadataFileName, "playlist.json");
    EXPECT_EQ(items.value()[1].type, ZMMItem::ZMMType::fallback);
    EXPECT_FALSE(items.value()[1].expirationDate.has_value()) << "null never expires";
}

// One wrong item fails the whole list.
TEST(ZMMItemDecoding, AnyStrictRuleBrokenFailsTheWholeList)
{
    const std::string file = R"({"zmmFileName": "a", "zmmFileTotalSize": 1, "cdnUrl": "https://x/a", "md5": "m"})";
    const std::string good = R"({"type": "FALLBACK", "zmmFiles": [], "playlistMetadataFiles": []})";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"lower-case type", R"({"type": "current", "zmmFiles": [], "playlistMetadataFiles": []})"},
        {"unknown type", R"({"type": "OTHER", "zmmFiles": [], "playlistMetadataFiles": []})"},
        {"missing type", R"({"zmmFiles": [], "playlistMetadataFiles": []})"},
        {"missing files", R"({"type": "CURRENT", "playlistMetadataFiles": []})"},
        {"missing playlists", R"({"type": "CURRENT", "zmmFiles": []})"},
        {"expiry as text",
            R"({"expirationDate": "1", "type": "CURRENT", "zmmFiles": [], "playlistMetadataFiles": []})"},
        {"missing total size",
            R"({"type": "CURRENT", "playlistMetadataFiles": [], "zmmFiles": [)"
            R"({"zmmFileName": "a", "cdnUrl": "https://x/a", "md5": "m"}]})"},
        {"size as text",
            R"({"type": "CURRENT", "playlistMetadataFiles": [], "zmmFiles": [)"
            R"({"zmmFileName": "a", "zmmFileTotalSize": "1", "cdnUrl": "https://x/a", "md5": "m"}]})"},
        {"playlist without md5",
            R"({"type": "CURRENT", "zmmFiles": [)" + file
                + R"(], "playlistMetadataFiles": [{"playlistMetadataFileName": "p.json", "cdnUrl": "https://x/p"}]})"},
    };
    for (const auto& [name, item] : cases) {
        EXPECT_TRUE(vitrane::app::decodeMediaList("[" + good + "," + item + "]").isFailure()) << name;
    }
    EXPECT_TRUE(vitrane::app::decodeMediaList("{}").isFailure()) << "an object is no list";
    EXPECT_TRUE(vitrane::app::decodeMediaList("[]").isSuccess());
}

TEST(ZMMItemDecoding, FallbackOrderAndNames)
{
    EXPECT_EQ(vitrane::app::fallbackType(ZMMItem::ZMMType::current), ZMMItem::ZMMType::fallback);
    EXPECT_FALSE(vitrane::app::fallbackType(ZMMItem::ZMMType::fallback).has_value());
    EXPECT_EQ(vitrane::app::typeName(ZMMItem::ZMMType::current), "current");
    EXPECT_EQ(vitrane::app::typeName(ZMMItem::ZMMType::fallback), "fallback");
}

TEST(ZMMItemFileChecks, OnlyPlainNamesAndAbsoluteAddressesPass)
{
    const std::vector<std::pair<std::string, bool>> names{{"a.mp4", true}, {"..a", true}, {"a..b.json", true},
        {"", false}, {".", false}, {"..", false}, {"../a.mp4", false}, {"/etc/passwd", false}, {"sub/a.mp4", false},
        {"..\\a.mp4", false}, {std::string("a\0b", 3), false}};
    for (const auto& [name, plain] : names)
        EXPECT_EQ(vitrane::app::isPlainFileName(name), plain) << name;

    auto item = [](std::string video, std::string videoURL, std::string playlist) {
        ZMMItem made;
        made.zmmFiles.push_back({std::move(video), 1, std::move(videoURL), "m"});
        made.playlistMetadataFiles.push_back({std::move(playlist), "https://cdn.example/p", "m"});
        return std::vector<ZMMItem>{made};
    };
    EXPECT_FALSE(vitrane::app::checkMediaFiles(item("a.mp4", "https://cdn.example/a", "p.json")));
    EXPECT_EQ(vitrane::app::checkMediaFiles(item("../a.mp4", "https://cdn.example/a", "p.json")),
        (MediaListError{MediaListError::Kind::unsafeFileName, "../a.mp4"}));
    EXPECT_EQ(vitrane::app::checkMediaFiles(item("a.mp4", "not a url", "p.json")),
        (MediaListError{MediaListError::Kind::invalidURL, "not a url"}));
    EXPECT_EQ(vitrane::app::checkMediaFiles(item("a.mp4", "https://cdn.example/a", "/tmp/p.json")),
        (MediaListError{MediaListError::Kind::unsafeFileName, "/tmp/p.json"}));
}

} // namespace
