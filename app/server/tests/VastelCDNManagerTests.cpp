#include "app/server/VastelCDNManager.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "app/errors/QVAError.h"
#include "platform/progress/Progress.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace {

using vitrane::app::QVAError;
using vitrane::app::VastelCDNManager;
using vitrane::ui::SystemEventType;

constexpr const char* helloDigest = "5d41402abc4b2a76b9719d911017c592";
constexpr const char* worldDigest = "7d793037a0760186574b0282f2f435e7";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A loopback content delivery network serving /files/hello and /files/world.
class VastelCDNManagerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.Get("/files/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "application/octet-stream");
        });
        server_.Get("/files/world", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("world", "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    void TearDown() override
    {
        // The client's kept-alive connections go first, so the server need not wait them out.
        manager_.reset();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
    }

    foundation::TaskOutcome download(
        const std::string& name, const std::filesystem::path& to, const std::shared_ptr<platform::Progress>& total)
    {
        std::optional<foundation::TaskOutcome> outcome;
        manager_->download(url(name), to, total, [&](foundation::TaskOutcome result) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            outcome = std::move(result);
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(foundation::TaskOutcome::failure(std::string("no completion")));
    }

    static foundation::TaskOutcome verify(const std::filesystem::path& file, const std::string& expected,
        const std::shared_ptr<platform::Progress>& total)
    {
        std::optional<foundation::TaskOutcome> outcome;
        VastelCDNManager::verifyTask(
            file, expected, total, [&](foundation::TaskOutcome result) { outcome = std::move(result); });
        EXPECT_TRUE(outcome.has_value()) << "completed before returning";
        return outcome.value_or(foundation::TaskOutcome::success());
    }

    static bool isHashMismatch(const foundation::TaskOutcome& outcome)
    {
        const auto* error = outcome.error() ? outcome.error()->as<QVAError>() : nullptr;
        return error && error->kind() == QVAError::Kind::fileHashMismatch;
    }

    testsupport::SystemEventRecorder events_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    testsupport::TempFolder folder_{"cdn"};
    std::shared_ptr<VastelCDNManager> manager_ = std::make_shared<VastelCDNManager>();
};

TEST_F(VastelCDNManagerTests, ADownloadReplacesTheFileAndAnUpperCaseHashMatches)
{
    const auto file = folder_.path() / "hello.mp4";
    std::ofstream(file) << "an older file that is much longer than the new one";
    auto total = platform::Progress::make(2);
    EXPECT_TRUE(download("hello", file, total).isSuccess());
    EXPECT_EQ(readFile(file), "hello");
    EXPECT_EQ(events_.count(SystemEventType::info, "CDN starting request: " + url("hello")), 1u);
    EXPECT_EQ(events_.count(SystemEventType::info, "CDN download success: " + url("hello")), 1u);
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 0.5);

    std::string upper = helloDigest;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_TRUE(verify(file, upper, total).isSuccess());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 1.0);
}

TEST_F(VastelCDNManagerTests, AMismatchRemovesTheFileAndShowsTheHashAsGiven)
{
    const auto file = folder_.path() / "hello.mp4";
    auto total = platform::Progress::make(2);
    ASSERT_TRUE(download("hello", file, total).isSuccess());
    std::string given = worldDigest;
    given[0] = 'D';
    const auto outcome = verify(file, given, total);
    EXPECT_TRUE(isHashMismatch(outcome));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(events_.count(SystemEventType::error,
                  std::string("CDN hash mismatch for: hello.mp4 local=") + helloDigest + " expected=" + given),
        1u);
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 0.5) << "the verification unit stays open";
}

TEST_F(VastelCDNManagerTests, OnlyARealDigestOfAReadableFileMatches)
{
    // Without a digest of its own an unreadable file would match an empty expected hash.
    const auto missing = folder_.path() / "missing.mp4";
    const auto folder = folder_.path() / "folder.mp4";
    std::filesystem::create_directory(folder);
    const auto empty = folder_.path() / "empty.mp4";
    std::ofstream{empty};
    const auto hello = folder_.path() / "hello.mp4";
    std::ofstream(hello) << "hello";
    struct Case {
        std::filesystem::path file;
        std::string expected;
    };
    for (const auto& [file, expected] : std::vector<Case>{{missing, ""}, {folder, ""}, {empty, ""},
             {hello, std::string(helloDigest) + " "}, {hello, std::string(helloDigest).substr(0, 31)}}) {
        SCOPED_TRACE(file.filename().string() + " against '" + expected + "'");
        auto total = platform::Progress::make(1);
        EXPECT_TRUE(isHashMismatch(verify(file, expected, total)));
        EXPECT_FALSE(std::filesystem::exists(file)) << "removed";
        EXPECT_EQ(total->fractionCompleted(), 0.0);
        std::ofstream(hello) << "hello";
    }
}

TEST_F(VastelCDNManagerTests, TwoFilesReachOneOnlyWhenBothAreDownloadedAndVerified)
{
    auto total = platform::Progress::make(4);
    std::vector<double> fractions;
    auto subscription = total->fractionCompletedPublisher().sink([&](double value) { fractions.push_back(value); });
    int done = 0;
    const auto hello = folder_.path() / "hello.mp4";
    const auto world = folder_.path() / "world.mp4";
    manager_->download(
        url("hello"), hello, total, [&](foundation::TaskOutcome outcome) { done += outcome.isSuccess(); });
    manager_->download(
        url("world"), world, total, [&](foundation::TaskOutcome outcome) { done += outcome.isSuccess(); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done == 2; }));
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 0.5);
    EXPECT_TRUE(verify(hello, helloDigest, total).isSuccess());
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 0.75);
    EXPECT_TRUE(verify(world, worldDigest, total).isSuccess());
    EXPECT_DOUBLE_EQ(total->fractionCompleted(), 1.0);
    EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 1.0), 1);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

TEST_F(VastelCDNManagerTests, AnErrorAnswerFailsTheDownloadAndLeavesNoFile)
{
    const auto file = folder_.path() / "absent.mp4";
    auto total = platform::Progress::make(2);
    const auto outcome = download("absent", file, total);
    ASSERT_TRUE(outcome.isFailure());
    const auto* error = outcome.error()->as<foundation::network::TolvarNetworkError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), foundation::network::TolvarNetworkError::Kind::statusCode);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(events_.count(
                  SystemEventType::error, "CDN download failed: " + url("absent") + " error: " + error->description()),
        1u);
    EXPECT_EQ(total->fractionCompleted(), 0.0);

    // Nothing listening.
    manager_ = std::make_shared<VastelCDNManager>();
    server_.stop();
    const auto refused = download("hello", file, total);
    EXPECT_TRUE(refused.isFailure());
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
