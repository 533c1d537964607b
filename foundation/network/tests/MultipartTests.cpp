#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "foundation/network/MultipartUpload.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/time/Clock.h"
#include "testsupport/TempFolder.h"

using namespace foundation::network;

namespace {

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

MultipartFormData dataPart(
    std::string field, std::string name, std::string content, std::optional<std::string> type = std::nullopt)
{
    return {FormDataType::data(bytes(content)), std::move(field), std::move(name), std::move(type)};
}

// Keeps the multipart error entries out of the system log and lets a test read them.
class SystemLogCapture {
public:
    SystemLogCapture()
        : previous_(OSLogger::setWriter([this](const OSLogger::SystemLogLine& line) { texts.push_back(line.text); }))
    {
    }
    ~SystemLogCapture() { OSLogger::setWriter(previous_); }
    std::vector<std::string> texts;

private:
    OSLogger::Writer previous_;
};

} // namespace

TEST(MultipartUpload, BodyLayoutByteForByte)
{
    testsupport::TempFolder folder;
    const auto archive = folder.path() / "logs.zip";
    const std::string content("PK\x03\x04\r\n\0z", 8);
    std::ofstream(archive, std::ios::binary) << content;

    const MultipartUpload upload(
        {MultipartFormData{FormDataType::file(archive), "file", "logs.zip", std::nullopt},
            dataPart("meta", "meta.json", "{}", "application/json"), dataPart("raw", "r", "x")},
        "--------------------b");
    const auto body = upload.body();
    ASSERT_TRUE(body.isSuccess());
    EXPECT_EQ(text(body.value()),
        "----------------------b\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"logs.zip\"\r\n"
        "Content-Type: application/zip\r\n"
        "\r\n"
            + content + "\r\n"
            + "----------------------b\r\n"
              "Content-Disposition: form-data; name=\"meta\"; filename=\"meta.json\"\r\n"
              "Content-Type: application/json\r\n"
              "\r\n"
              "{}\r\n"
              "----------------------b\r\n"
              "Content-Disposition: form-data; name=\"raw\"; filename=\"r\"\r\n"
              "\r\n"
              "x\r\n"
              "----------------------b--\r\n");
    EXPECT_EQ(text(MultipartUpload({}, "b").body().value()), "--b--\r\n");
}

TEST(MultipartUpload, HeaderAndBoundary)
{
    platform::ManualClock clock(platform::Clock::WallTime(std::chrono::seconds(1'700'000'000)));
    platform::ScopedClock installed(clock);
    const auto boundary = MultipartUpload::makeBoundary();
    // 2023-11-14T22:13:20Z is 721692800 seconds after 2001-01-01.
    EXPECT_TRUE(std::regex_match(boundary, std::regex("-{20}[0-9a-f]{32}721692800"))) << boundary;
    EXPECT_NE(MultipartUpload::makeBoundary(), boundary);
    const MultipartUpload upload({}, boundary);
    EXPECT_EQ(
        upload.multipartFormHeader(), HTTPHeader::custom("Content-Type", "multipart/form-data; boundary=" + boundary));
    EXPECT_EQ(&upload.multipartFormHeader(), &upload.multipartFormHeader());
}

TEST(MultipartUpload, MimeTypesOfFileExtensions)
{
    EXPECT_EQ(mimeType("zip"), "application/zip");
    EXPECT_EQ(mimeType("json"), "application/json");
    EXPECT_EQ(mimeType("png"), "image/png");
    EXPECT_EQ(mimeType("vitrane-unknown"), "application/octet-stream");
    EXPECT_EQ(mimeType(""), "application/octet-stream");
}

TEST(MultipartUpload, RefusesPartsItCannotSendWhole)
{
    testsupport::TempFolder folder;
    const std::vector<MultipartFormData> refused[] = {
        {dataPart("ok", "a", "1"),
            {FormDataType::file(folder.path() / "missing.zip"), "gone", "missing.zip", std::nullopt}},
        {{FormDataType::file(folder.path()), "folder", "f", std::nullopt}},
        {dataPart("na\"me", "a", "1")},
        {dataPart("name", "a\r\nContent-Type: text/html", "1")},
        {dataPart("name", "a\nb", "1")},
        {dataPart("name", "a", "1", "text/plain\r\nX-Injected: 1")},
        {dataPart("name", std::string("\xff\xfe", 2), "1")},
    };
    for (const auto& parts : refused) {
        SystemLogCapture capture;
        const auto body = MultipartUpload(parts, "b").body();
        ASSERT_TRUE(body.isFailure()) << parts.back().name;
        EXPECT_EQ(body.error(), TolvarNetworkError::encodingFailed());
        ASSERT_EQ(capture.texts.size(), 1u);
        EXPECT_NE(capture.texts[0].find("MultipartUpload: Error while parsing files [\""), std::string::npos);
    }
}
