// The log-file upload against the test content server.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "app/server/FileUploadRequestHandler.h"
#include "app/server/LogUploadEndpoints.h"
#include "app/server/tests/ServerTestSupport.h"
#include "content/backend/QVXHeader.h"

namespace fs = std::filesystem;

namespace {

class FileUploadTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        session_->setDeviceSharedSecretKey(std::string("secret"));
        standard_->set("deviceIDKey", std::string("7001"));
        std::ofstream(archive_, std::ios::binary) << "PK-zip-bytes";
    }

    vitrane::app::FileUploadRequestHandler handler(vitrane::app::DeviceFacts facts = server_tests::testDeviceFacts())
    {
        return vitrane::app::FileUploadRequestHandler({manager_, session_, std::move(facts)});
    }

    // Uploads the archive and waits for the outcome (answers arrive on the response queue).
    vitrane::app::FileUploadOutcome upload(bool isSystemEvent, vitrane::app::FileUploadRequestHandler uploader)
    {
        std::promise<vitrane::app::FileUploadOutcome> done;
        uploader.upload(
            archive_, isSystemEvent, [&](vitrane::app::FileUploadOutcome outcome) { done.set_value(outcome); });
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return future.get();
    }

    fs::path archive_ = temp_.path() / "Console-1.zip";
};

} // namespace

TEST_F(FileUploadTest, AcceptedUploadDeletesTheArchive)
{
    struct Row {
        bool isSystemEvent;
        const char* path;
    };
    for (const auto& row : {Row{false, "/zuul/api/v1/logs/user-event"}, Row{true, "/api/v1/logs/system-event"}}) {
        std::ofstream(archive_, std::ios::binary) << "PK-zip-bytes";
        server_.clearRequests();
        const auto outcome = upload(row.isSystemEvent, handler());
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_FALSE(fs::exists(archive_));
        const auto request = lastRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.header(vitrane::core::QVXHeader::serialNumber), "C02SERIAL");
        EXPECT_EQ(request.header("Accept"), "multipart/form-data");
        EXPECT_TRUE(request.header("Content-Type").value_or("").starts_with("multipart/form-data; boundary="));
        EXPECT_FALSE(request.header(vitrane::core::QVXHeader::qvxToken));
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].name, "file");
        EXPECT_EQ(request.parts[0].filename, "Console-1.zip");
        EXPECT_EQ(request.parts[0].contentType, "application/zip");
        EXPECT_EQ(request.parts[0].content, "PK-zip-bytes");
    }
    EXPECT_TRUE(events_->messages().empty());
    EXPECT_TRUE(analytics_->events().empty());
}

TEST_F(FileUploadTest, RefusedUploadKeepsTheArchiveAndIsTold)
{
    server_.script("POST", "/zuul/api/v1/logs/user-event", {testsupport::ScriptedAnswer{.status = 500}});
    const auto outcome = upload(false, handler());
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), foundation::network::TolvarNetworkError::Kind::statusCode);
    EXPECT_TRUE(fs::exists(archive_));
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"Upload log file error: " + outcome.error->description()});
    EXPECT_EQ(analytics_->events(),
        (std::vector<server_tests::AnalyticsRecorder::Event>{
            {"app-error", "AppError", {{"AppError", "logs upload error"}}}}));
}

TEST_F(FileUploadTest, AnswerStatusDecidesWhetherTheArchiveGoes)
{
    struct Row {
        int status;
        bool accepted;
    };
    for (const auto& row : {Row{199, false}, Row{200, true}, Row{299, true}, Row{300, false}}) {
        SCOPED_TRACE(row.status);
        std::ofstream(archive_, std::ios::binary) << "PK";
        std::optional<vitrane::app::FileUploadOutcome> outcome;
        vitrane::app::FileUploadRequestHandler::handleAnswer(
            foundation::network::RequestResult::success(foundation::network::Response(row.status, {})), archive_,
            [&](vitrane::app::FileUploadOutcome result) { outcome = result; });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->succeeded, row.accepted);
        EXPECT_EQ(fs::exists(archive_), !row.accepted);
        if (!row.accepted) {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), foundation::network::TolvarNetworkError::Kind::statusCode);
        }
    }
    EXPECT_EQ(events_->messages().size(), 2u);
    EXPECT_EQ(analytics_->events().size(), 2u);
}

TEST_F(FileUploadTest, MissingDeviceInformationSendsNothing)
{
    auto noSerial = server_tests::testDeviceFacts();
    noSerial.serialNumber = []() -> std::optional<std::string> { return std::nullopt; };
    struct Row {
        bool secret;
        bool deviceID;
        bool serial;
    };
    for (const auto& row : {Row{false, true, true}, Row{true, false, true}, Row{true, true, false}}) {
        session_->setDeviceSharedSecretKey(row.secret ? std::optional<std::string>("secret") : std::nullopt);
        if (row.deviceID)
            standard_->set("deviceIDKey", std::string("7001"));
        else
            standard_->removeObject("deviceIDKey");
        std::optional<vitrane::app::FileUploadOutcome> outcome;
        // Told before the call returns.
        handler(row.serial ? server_tests::testDeviceFacts() : noSerial)
            .upload(archive_, false, [&](vitrane::app::FileUploadOutcome result) { outcome = result; });
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_FALSE(outcome->error);
        EXPECT_TRUE(fs::exists(archive_));
    }
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(events_->messages().empty());
}
