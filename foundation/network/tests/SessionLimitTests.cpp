// What a server can make a session hold or wait for, against a real loopback server: bodies past
// the maximum are refused (by announced length before any byte is kept), a stalled transfer ends
// one time-out after its last byte, a trickle ends at the resource deadline, a trickled download
// at the low-speed limit, and a download that cannot fit before its first byte is written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "LoopbackServer.h"
#include "foundation/future/Future.h"
#include "foundation/network/Session.h"
#include "testsupport/TempFolder.h"

using namespace networktests;
using namespace foundation::network;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Outcome {
    std::optional<std::vector<std::uint8_t>> body;
    std::optional<SessionError::Code> error;
    Clock::duration took{};
};

// Sends one GET through a fresh session and waits for its end.
Outcome fetch(const std::string& url, SessionConfiguration configuration, double timeout = 60)
{
    auto session = Session::make(std::move(configuration));
    foundation::Future<Outcome> done;
    const auto started = Clock::now();
    URLRequest request(*URL::fromString(url), URLRequest::CachePolicy::useProtocolCachePolicy, timeout);
    auto task = session->dataTask(request, [&, started](auto body, auto, auto error) {
        Outcome outcome{std::move(body), std::nullopt, Clock::now() - started};
        if (error) {
            const auto* sessionError = error->template as<SessionError>();
            outcome.error = sessionError ? sessionError->code() : SessionError::Code::transport;
        }
        done.tryComplete(std::move(outcome));
    });
    task->resume();
    auto outcome = done.wait(platform::DispatchTime::now() + 60s);
    EXPECT_TRUE(outcome) << "no answer within a minute";
    return outcome.value_or(Outcome{});
}

struct DownloadOutcome {
    // The size of the file handed over; nothing when none was.
    std::optional<std::uintmax_t> fileSize;
    std::optional<SessionError::Code> error;
    std::string description;
};

// Downloads the URL into the folder through a fresh session and waits for its end.
DownloadOutcome download(
    const std::string& url, SessionConfiguration configuration, const std::filesystem::path& folder)
{
    auto session = Session::make(std::move(configuration));
    auto done = std::make_shared<foundation::Future<DownloadOutcome>>();
    URLRequest request(*URL::fromString(url), URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    auto task = session->downloadTask(
        request,
        [done](std::optional<std::filesystem::path> location, auto, std::optional<foundation::AnyError> error) {
            DownloadOutcome outcome;
            std::error_code ignored;
            if (location)
                outcome.fileSize = std::filesystem::file_size(*location, ignored);
            if (error) {
                const auto* sessionError = error->as<SessionError>();
                outcome.error = sessionError ? sessionError->code() : SessionError::Code::transport;
                outcome.description = error->description();
            }
            done->tryComplete(std::move(outcome));
        },
        folder);
    task->resume();
    auto outcome = done->wait(platform::DispatchTime::now() + 60s);
    EXPECT_TRUE(outcome) << "no answer within a minute";
    return outcome.value_or(DownloadOutcome{});
}

// Serves bytes of a body at a pace until the client goes away, the test ends or a cap is sent;
// counts what it sent.
struct Source {
    std::atomic<bool> finished{false};
    std::atomic<std::int64_t> sent{0};

    // chunk bytes every pause, at most cap in all.
    bool pour(httplib::DataSink& sink, std::size_t chunk, Clock::duration pause, std::int64_t cap)
    {
        const std::string bytes(chunk, 'x');
        const auto end = Clock::now() + 20s;
        while (!finished && sent < cap && Clock::now() < end) {
            if (!sink.write(bytes.data(), bytes.size()))
                return false;
            sent += static_cast<std::int64_t>(bytes.size());
            if (pause > Clock::duration::zero())
                std::this_thread::sleep_for(pause);
        }
        return false; // closes the connection: the body never completes
    }
};

} // namespace

TEST(SessionLimits, BodiesPastTheMaximumAreRefused)
{
    struct Case {
        const char* name;
        bool announced; // Content-Length sent, else chunked
        std::int64_t announcedLength;
        std::int64_t maximum; // 0: the configuration's default
        std::int64_t mostSent; // what the server may have sent before the client left
    };
    const Case cases[] = {
        // Refused by its header: the server gets no further than the socket buffers.
        {"2 GiB announced, default maximum", true, std::int64_t(2) << 30, 0, 16 << 20},
        // No length: refused as it grows past the maximum.
        {"chunked past 1 MiB", false, 0, 1 << 20, 24 << 20},
    };
    for (const auto& c : cases) {
        Source source;
        LoopbackServer server;
        server.server().Get("/body", [&](const httplib::Request&, httplib::Response& response) {
            const auto provide
                = [&](std::size_t, httplib::DataSink& sink) { return source.pour(sink, 64 * 1024, {}, 96 << 20); };
            if (c.announced)
                response.set_content_provider(static_cast<std::size_t>(c.announcedLength), "application/octet-stream",
                    [provide](
                        std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
            else
                response.set_chunked_content_provider("application/octet-stream", provide);
        });
        server.start();
        SessionConfiguration configuration;
        if (c.maximum > 0)
            configuration.maximumBodySize = c.maximum;
        const auto outcome = fetch(server.url("/body"), configuration);
        source.finished = true;
        EXPECT_EQ(outcome.error, SessionError::Code::dataLengthExceedsMaximum) << c.name;
        EXPECT_FALSE(outcome.body) << c.name;
        EXPECT_LT(source.sent.load(), c.mostSent) << c.name;
        EXPECT_LT(outcome.took, 10s) << c.name;
    }
}

TEST(SessionLimits, SlowTransfersEndAtTheirTimeLimits)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds pause; // between bytes; 0: a few bytes, then silence
        double stall; // the request's time-out, seconds
        double resource; // the session's resource time-out, seconds
        Clock::duration earliest, latest;
    };
    const Case cases[] = {
        // The stall limit counts from the last byte; the resource limit is ten minutes away.
        {"stalls after a few bytes", 0ms, 2.0, 600, 1900ms, 8s},
        // A byte every 100 ms never stalls; the deadline ends it (the body alone would take hours).
        // The latest bounds leave room for a loaded machine: what they show is which limit fired.
        {"trickles", 100ms, 1.0, 2.5, 2400ms, 8s},
    };
    for (const auto& c : cases) {
        Source source;
        LoopbackServer server;
        server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                100000, "application/octet-stream", [&](std::size_t, std::size_t, httplib::DataSink& sink) {
                    if (c.pause > 0ms)
                        return source.pour(sink, 1, c.pause, 100000);
                    source.pour(sink, 16, {}, 16);
                    while (!source.finished)
                        std::this_thread::sleep_for(10ms);
                    return false;
                });
        });
        server.start();
        SessionConfiguration configuration;
        configuration.timeoutIntervalForResource = c.resource;
        const auto outcome = fetch(server.url("/slow"), configuration, c.stall);
        source.finished = true;
        EXPECT_EQ(outcome.error, SessionError::Code::timedOut) << c.name;
        EXPECT_GE(outcome.took, c.earliest) << c.name;
        EXPECT_LE(outcome.took, c.latest) << c.name;
    }
}

// A byte a second never stalls the transfer, and the deadline is an hour away: the low-speed limit
// ends the download, as a failure that leaves no file.
TEST(SessionLimits, ATrickledDownloadEndsAtTheLowSpeedLimit)
{
    testsupport::TempFolder folder("session-low-speed");
    Source source;
    LoopbackServer server;
    server.server().Get("/package.zip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100000, "application/zip",
            [&](std::size_t, std::size_t, httplib::DataSink& sink) { return source.pour(sink, 1, 1s, 100000); });
    });
    server.start();
    SessionConfiguration configuration;
    configuration.lowSpeedLimitForDownload = 1024;
    configuration.lowSpeedTimeForDownload = 2;
    const auto outcome = download(server.url("/package.zip"), configuration, folder.path());
    source.finished = true;
    EXPECT_EQ(outcome.error, SessionError::Code::timedOut);
    // libcurl's low-speed text, neither the stall limit's nor the deadline's.
    EXPECT_NE(outcome.description.find("too slow"), std::string::npos) << outcome.description;
    EXPECT_FALSE(outcome.fileSize);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// What a download announces is checked when its header ends: past the session's maximum, or more
// than its file system has free less the margin kept, it fails at once although the server sends
// nothing more, and its folder is left empty. A body without a length fails as it grows past the
// maximum; a followed redirect's own page is no download, and a body that fits is handed over.
TEST(SessionLimits, DownloadsThatCannotFitAreRefusedBeforeTheirFirstByte)
{
    using Code = SessionError::Code;
    struct Case {
        const char* name;
        const char* path;
        std::int64_t maximum; // 0: none
        bool keepsTheDiskFree; // the margin is the whole file system
        std::optional<Code> error;
    };
    const Case cases[] = {
        {"2 GiB announced, 1 MiB allowed", "/silent", 1 << 20, false, Code::dataLengthExceedsMaximum},
        {"more than any disk holds", "/huge", 0, false, Code::notEnoughSpace},
        {"2 GiB announced, the whole disk kept free", "/silent", 0, true, Code::notEnoughSpace},
        {"chunked past 1 MiB", "/chunked", 1 << 20, false, Code::dataLengthExceedsMaximum},
        {"a redirect's page past the maximum, then a body that fits", "/redirect", 1 << 20, false, std::nullopt},
    };
    constexpr std::size_t fits = 64 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder("session-announced");
        Source source;
        LoopbackServer server;
        // The header goes out, then nothing until the client leaves.
        const auto silent = [&](std::size_t, std::size_t, httplib::DataSink&) {
            while (!source.finished)
                std::this_thread::sleep_for(10ms);
            return false;
        };
        server.server().Get("/silent", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(std::size_t{2} << 30, "application/zip", silent);
        });
        server.server().Get("/huge", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(std::size_t{1} << 60, "application/zip", silent);
        });
        server.server().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/zip",
                [&](std::size_t, httplib::DataSink& sink) { return source.pour(sink, 64 * 1024, {}, 8 << 20); });
        });
        server.server().Get("/redirect", [&](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(server.url("/fits"));
            response.set_content(std::string(2 << 20, 'r'), "text/plain");
        });
        server.server().Get("/fits", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(fits, 'f'), "application/zip");
        });
        server.start();
        SessionConfiguration configuration;
        configuration.maximumDownloadSize = c.maximum;
        if (c.keepsTheDiskFree)
            configuration.downloadFreeSpaceMargin = [](std::uint64_t fileSystemBytes) { return fileSystemBytes; };
        const auto outcome = download(server.url(c.path), configuration, folder.path());
        source.finished = true;
        EXPECT_EQ(outcome.error, c.error) << outcome.description;
        if (c.error) {
            EXPECT_FALSE(outcome.fileSize);
            EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
        } else {
            EXPECT_EQ(outcome.fileSize, fits);
        }
    }
}
