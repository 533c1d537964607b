#include <gtest/gtest.h>

#include <gio/gio.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/serving/LoopbackMediaRelay.h"

using namespace vitrane::webbridge;

namespace {

// Sends one raw HTTP/1.1 request to the relay's port from another thread (the relay answers on
// the main loop, which runs meanwhile) and gives the whole answer as it came.
std::string askRelay(int port, const std::string& request)
{
    std::atomic<bool> done{false};
    std::string reply;
    std::thread client([&] {
        GSocketClient* socketClient = g_socket_client_new();
        GSocketConnection* connection
            = g_socket_client_connect_to_host(socketClient, "127.0.0.1", static_cast<guint16>(port), nullptr, nullptr);
        if (connection) {
            GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
            g_output_stream_write_all(out, request.data(), request.size(), nullptr, nullptr, nullptr);
            GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
            char buffer[4096];
            gssize got = 0;
            while ((got = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0)
                reply.append(buffer, static_cast<std::size_t>(got));
            g_object_unref(connection);
        }
        g_object_unref(socketClient);
        done = true;
    });
    testsupport::runMainLoopUntil([&] { return done.load(); }, std::chrono::seconds(20));
    client.join();
    return reply;
}

int portOf(const std::string& base)
{
    const auto colon = base.rfind(':');
    return std::stoi(base.substr(colon + 1, base.find('/', colon) - colon - 1));
}

std::string pathOf(const std::string& base)
{
    return base.substr(base.find('/', base.find("//") + 2));
}

std::string get(
    const std::string& host, const std::string& path, const std::string& extra = {}, const std::string& method = "GET")
{
    return method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" + extra + "\r\n";
}

class MediaRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder.path() / "dist");
        std::ofstream(folder.path() / "dist" / "clip.webm", std::ios::binary) << "0123456789";
        const auto service = std::make_shared<ConcreteWebServingService>(folder.path());
        relay = LoopbackMediaRelay::start(
            "SignKit", [service](const platform::web::SchemeRequest& request, platform::web::SchemeResponder respond) {
                seen = request.uri + " " + request.header("Range");
                const auto served = service->serve(request);
                respond(served.isFailure() ? platform::web::SchemeResponse::failure(served.error().localizedDescription)
                                           : served.value());
            });
        ASSERT_TRUE(relay);
        host = "127.0.0.1:" + std::to_string(portOf(relay->baseAddress()));
        token = pathOf(relay->baseAddress());
    }

    testsupport::TempFolder folder{"media-relay"};
    std::unique_ptr<LoopbackMediaRelay> relay;
    std::string host;
    std::string token;
    static inline std::string seen;
};

} // namespace

TEST_F(MediaRelay, ServesTheSchemesFilesWholeAndByRangesOnlyUnderItsToken)
{
    EXPECT_EQ(relay->baseAddress().rfind("http://127.0.0.1:", 0), 0u) << relay->baseAddress();
    EXPECT_GE(token.size(), 33u) << "a long random path";
    const int port = portOf(relay->baseAddress());

    const auto whole = askRelay(port, get(host, token + "/dist/clip.webm"));
    EXPECT_EQ(whole.rfind("HTTP/1.1 200", 0), 0u) << whole;
    EXPECT_NE(whole.find("Content-Type: video/webm"), std::string::npos) << whole;
    EXPECT_NE(whole.find("Accept-Ranges: bytes"), std::string::npos) << whole;
    EXPECT_TRUE(whole.ends_with("\r\n\r\n0123456789")) << whole;
    EXPECT_EQ(seen, "signkit:/dist/clip.webm ");

    struct Case {
        const char* range;
        const char* contentRange;
        const char* body;
    };
    // The media player asks from a position to the end; closed ranges pass as they are.
    for (const auto& c : {Case{"bytes=4-", "bytes 4-9/10", "456789"}, Case{"bytes=2-3", "bytes 2-3/10", "23"},
             Case{"bytes=8-20", "bytes 8-9/10", "89"}}) {
        const auto part
            = askRelay(port, get(host, token + "/dist/clip.webm", std::string("Range: ") + c.range + "\r\n"));
        EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0u) << c.range << "\n" << part;
        EXPECT_NE(part.find(std::string("Content-Range: ") + c.contentRange), std::string::npos) << part;
        EXPECT_NE(part.find("Content-Length: " + std::to_string(std::string(c.body).size())), std::string::npos)
            << part;
        EXPECT_TRUE(part.ends_with(std::string("\r\n\r\n") + c.body)) << c.range << "\n" << part;
    }

    struct Refusal {
        std::string request;
        const char* status;
    };
    for (const auto& r : {Refusal{get(host, "/dist/clip.webm"), "404"},
             Refusal{get(host, "/x" + token.substr(2) + "/dist/clip.webm"), "404"},
             Refusal{get("attacker.example:" + std::to_string(port), token + "/dist/clip.webm"), "403"},
             Refusal{get(host, token + "/dist/clip.webm", "Content-Length: 0\r\n", "POST"), "405"},
             Refusal{get(host, token + "/dist/%2E%2E/%2E%2E/secret.webm"), "404"},
             Refusal{get(host, token + "/dist/missing.webm"), "404"}}) {
        const auto answer = askRelay(port, r.request);
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + r.status, 0), 0u) << r.request << "\n" << answer;
        EXPECT_EQ(answer.find("0123"), std::string::npos) << answer;
    }
}

TEST_F(MediaRelay, LargeFilesAreStreamedInFull)
{
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    std::ofstream(folder.path() / "dist" / "big.webm", std::ios::binary) << big;
    const auto answer
        = askRelay(portOf(relay->baseAddress()), get(host, token + "/dist/big.webm", "Range: bytes=1000-\r\n"));
    const auto bodyStart = answer.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    EXPECT_EQ(answer.substr(bodyStart + 4), big.substr(1000));
}

TEST(MediaRelayStart, RefusesASchemeNameThatCouldEndTheScriptsText)
{
    const auto refuse = [](const platform::web::SchemeRequest&, platform::web::SchemeResponder respond) {
        respond(platform::web::SchemeResponse::failure("none"));
    };
    EXPECT_TRUE(LoopbackMediaRelay::start("signkit", refuse));
    EXPECT_FALSE(LoopbackMediaRelay::start("sign\"kit", refuse));
    EXPECT_FALSE(LoopbackMediaRelay::start("sign</script>", refuse));
}
