// What downloads leave on the disk: a download that fails on a full disk removes its partial file,
// and the partial files a killed process left are recognised by their name and removed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include "LoopbackServer.h"
#include "foundation/future/Future.h"
#include "foundation/network/Session.h"
#include "testsupport/FullDisk.h"
#include "testsupport/TempFolder.h"

namespace sessionleftovertests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using foundation::network::Session;
using foundation::network::SessionConfiguration;
using foundation::network::URL;
using foundation::network::URLRequest;

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(SessionDownloadLeftovers, OnlyPartialDownloadFilesAreRemoved)
{
    testsupport::TempFolder folder("session-leftovers");
    for (const auto* name : {".download-a1B2c3", ".download-zzzzzz", ".download-abc", "x.download-abcdef", "N.zip"})
        std::ofstream(folder.path() / name) << "bytes";
    fs::create_directory(folder.path() / ".download-folder");
    fs::create_directory(folder.path() / ".download-fd0001");

    EXPECT_EQ(Session::removePartialDownloads(folder.path()), 2u);
    EXPECT_EQ(namesIn(folder.path()),
        (std::set<std::string>{".download-abc", "x.download-abcdef", "N.zip", ".download-folder", ".download-fd0001"}));
    EXPECT_EQ(Session::removePartialDownloads(folder.path() / "missing"), 0u);
}

TEST(SessionDownloadLeftovers, ADownloadCutShortByAFullDiskLeavesNoFile)
{
    testsupport::FullDisk disk(1024 * 1024);
    networktests::LoopbackServer server;
    // Without an announced length, which the full disk would refuse before a byte: the writes fail.
    server.server().Get("/package.zip", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
            const std::string body(256 * 1024, 'p');
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    });
    server.start();
    auto session = Session::make(SessionConfiguration::defaultConfiguration());
    ASSERT_TRUE(session);

    disk.fill();
    foundation::Future<bool> failed;
    URLRequest request(
        *URL::fromString(server.url("/package.zip")), URLRequest::CachePolicy::useProtocolCachePolicy, 30);
    auto task = session->downloadTask(
        request,
        [&](std::optional<fs::path> location, auto, std::optional<foundation::AnyError> error) {
            failed.tryComplete(!location && error.has_value());
        },
        disk.path());
    task->resume();
    const auto outcome = failed.wait(platform::DispatchTime::now() + 60s);
    disk.free();
    ASSERT_TRUE(outcome.has_value()) << "no answer within a minute";
    EXPECT_TRUE(*outcome) << "the download fails";
    std::set<std::string> left = namesIn(disk.path());
    left.erase(".filler");
    EXPECT_TRUE(left.empty()) << *left.begin();
}

} // namespace
} // namespace sessionleftovertests
