#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/support/FileDescriptor.h"
#include "testsupport/TempFolder.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/serving/FileSearch.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"

using namespace vitrane::webbridge;
using platform::web::SchemeRequest;
using platform::web::SchemeResponse;

namespace {

void writeServed(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

SchemeRequest requestFor(const std::string& path, const std::string& range = {})
{
    SchemeRequest request{"SignKit:" + path, path, "GET", {}};
    if (!range.empty())
        request.headers.emplace_back("range", range);
    return request;
}

std::string headerOf(const SchemeResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return "<none>";
}

// The bytes a page receives: the file read from the answer's offset, at most its length.
std::string bodyOf(const SchemeResponse& response)
{
    auto file = platform::FileDescriptor::open(response.file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(file) << response.file;
    std::string body(1 << 16, '\0');
    std::size_t read = 0;
    const std::size_t count = response.fileLength ? static_cast<std::size_t>(*response.fileLength) : body.size();
    EXPECT_EQ(file.readAt(response.fileOffset, body.data(), std::min(count, body.size()), read), 0);
    body.resize(read);
    return body;
}

// A package's web folder: a page, a 10-byte file, a file of no known type, a link and a
// folder leading out to a secret beside the package.
class WebServingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeServed(temp.path() / "secret.txt", "the secret");
        writeServed(package / "index.html", page);
        writeServed(package / "dist" / "index.html", "<p>dist</p>");
        writeServed(package / "ten.bin", "0123456789");
        writeServed(package / "data.unknownkind", "?");
        writeServed(package / "empty.css", "");
        std::filesystem::create_symlink(temp.path() / "secret.txt", package / "out.txt");
        std::filesystem::create_directory_symlink(temp.path(), package / "up");
    }

    testsupport::TempFolder temp;
    std::filesystem::path package = temp.path() / "package";
    ConcreteWebServingService service{package};
    const std::string page = "<html><body>Hello</body></html>";
};

} // namespace

TEST_F(WebServingTest, AWholeFileIsStreamedWithItsTypeOnly)
{
    const auto served = service.serve(requestFor("/index.html?v=1#top"));
    ASSERT_TRUE(served.isSuccess()) << served.error().localizedDescription;
    const SchemeResponse& response = served.value();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_TRUE(response.headers.empty()) << "no Content-Length, no range headers";
    EXPECT_EQ(response.file, std::filesystem::canonical(package / "index.html"));
    EXPECT_EQ(response.fileOffset, 0u);
    EXPECT_FALSE(response.fileLength);
    EXPECT_EQ(bodyOf(response), page);

    EXPECT_EQ(service.serve(requestFor("/data.unknownkind")).value().contentType, "");
    EXPECT_EQ(service.serve(requestFor("/dist/index.html")).value().contentType, "text/html");
    const auto empty = service.serve(requestFor("/empty.css"));
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(bodyOf(empty.value()), "");
}

TEST_F(WebServingTest, PathsWithoutExtensionAndWaysOutFailWithoutReadingAnything)
{
    const ErrorObject servingFailed = errorObject(SKErrors::Serving::servingFailed);
    const ErrorObject missing = fileErrorObject(ENOENT);
    struct Case {
        std::string path;
        ErrorObject expected;
    };
    const Case cases[] = {
        {"/", servingFailed},
        {"/dist", servingFailed},
        {"/dist/", servingFailed},
        {"/ten", servingFailed},
        {"/../secret.txt", missing},
        {"/%2e%2e/secret.txt", missing},
        {"/dist/..%2f..%2fsecret.txt", missing},
        {"/out.txt", missing},
        {"/up/secret.txt", missing},
        {"/missing.html", missing},
    };
    for (const Case& c : cases) {
        const auto served = service.serve(requestFor(c.path));
        ASSERT_FALSE(served.isSuccess()) << c.path << " served " << served.value().file;
        EXPECT_EQ(served.error(), c.expected) << c.path;
    }
    EXPECT_EQ(service.serve(SchemeRequest{}).error(), servingFailed) << "a request without address";
    std::filesystem::create_directory(package / "folder.d");
    EXPECT_EQ(service.serve(requestFor("/folder.d")).error().code, EISDIR);
}

TEST_F(WebServingTest, ARangeGetsOnlyItsBytesUpToTheEndOfTheFile)
{
    struct Case {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    };
    const Case cases[] = {
        {"bytes=0-1", 206, "01", "bytes 0-1/10"},
        {"bytes=4-9", 206, "456789", "bytes 4-9/10"},
        {"bytes=8-20", 206, "89", "bytes 8-9/10"},
        {"bytes=7", 206, "7", "bytes 7-7/10"},
        {"bytes=0-1,5-6", 206, "0123456", "bytes 0-6/10"},
        {"bytes=+2-+3", 206, "23", "bytes 2-3/10"},
        {"bytes=0-9223372036854775807", 206, "0123456789", "bytes 0-9/10"},
        // No range: the whole file.
        {"Bytes=0-1", 200, "0123456789", "<none>"},
        {"bytes=100-", 200, "0123456789", "<none>"},
        {"bytes=-500", 200, "0123456789", "<none>"},
        {"bytes=5-2", 200, "0123456789", "<none>"},
        {"bytes= 0-1", 200, "0123456789", "<none>"},
        {"bytes=0-99999999999999999999", 200, "0123456789", "<none>"},
        {"items=0-1", 200, "0123456789", "<none>"},
    };
    for (const Case& c : cases) {
        const auto served = service.serve(requestFor("/ten.bin", c.range));
        ASSERT_TRUE(served.isSuccess()) << c.range;
        const SchemeResponse& response = served.value();
        EXPECT_EQ(response.status, c.status) << c.range;
        EXPECT_EQ(bodyOf(response), c.body) << c.range;
        EXPECT_EQ(headerOf(response, "Content-Range"), c.contentRange) << c.range;
        if (c.status == 206) {
            EXPECT_EQ(headerOf(response, "Accept-Ranges"), "bytes") << c.range;
            EXPECT_EQ(headerOf(response, "Content-Length"), std::to_string(c.body.size())) << c.range;
            EXPECT_EQ(response.fileLength, c.body.size()) << c.range;
        } else {
            EXPECT_TRUE(response.headers.empty()) << c.range;
        }
    }
    EXPECT_EQ(service.serve(requestFor("/ten.bin", "bytes=10-12")).error(), errorObject(SKErrors::Serving::noData));
}

TEST(ByteRange, ReadsTheFirstAndLastPiecesOfTheTextAfterTheLastEquals)
{
    auto rangeOf
        = [](const std::string& value) { return ConcreteWebServingService::byteRange(requestFor("/a.mp4", value)); };
    EXPECT_EQ(rangeOf("bytes=0-1023"), (ByteRange{0, 1023, "0-1023"}));
    EXPECT_EQ(rangeOf("bytes=7"), (ByteRange{7, 7, "7"}));
    EXPECT_EQ(rangeOf("bytes=0-1,5-6"), (ByteRange{0, 6, "0-1,5-6"}));
    EXPECT_EQ(rangeOf("bytes=a=3-4"), (ByteRange{3, 4, "3-4"}));
    EXPECT_EQ(rangeOf("bytes=18446744073709551615-1"),
        (ByteRange{std::numeric_limits<std::uint64_t>::max(), 1, "18446744073709551615-1"}));
    for (const char* none : {"", "bytes=", "bytes=-", "bytes=100-", "bytes=-500", "Bytes=0-1", "bytes=0x1-2",
             "bytes=1-2 ", "bytes=18446744073709551616-1", "bytes=0-9223372036854775808", "bytes=++1-2"}) {
        EXPECT_EQ(rangeOf(none), std::nullopt) << none;
    }
}

TEST(FindURL, GivesTheFirstFileOfThatExactNameInsideTheFolder)
{
    testsupport::TempFolder temp;
    const auto site = temp.path() / "site";
    writeServed(site / "dist" / "index.html", "<p>dist</p>");
    writeServed(site / "index.xhtml", "<p>x</p>");
    writeServed(temp.path() / "outside" / "index.html", "<p>outside</p>");
    std::filesystem::create_symlink(temp.path() / "outside" / "index.html", site / "index.html");
    std::filesystem::create_directory_symlink(temp.path() / "outside", site / "linked");

    auto log = std::make_shared<sessiontest::RecordingLog>();
    Session::shared().setLogDelegate(log);
    EXPECT_EQ(findURL("index.html", site), std::filesystem::path("dist/index.html"));
    EXPECT_EQ(findURL("index.xhtml", site), std::filesystem::path("index.xhtml"));
    EXPECT_TRUE(log->lines().empty());

    EXPECT_EQ(findURL("index.html", temp.path() / "missing"), std::nullopt);
    EXPECT_EQ(findURL("index.html", site / "index.xhtml"), std::nullopt);
    EXPECT_EQ(findURL("main.html", site), std::nullopt);
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (sessiontest::RecordingLog::Line{Logger::Level::error, "Invalid directory path."}));
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2].level, Logger::Level::error);
    Session::shared().setLogDelegate(nullptr);
}
