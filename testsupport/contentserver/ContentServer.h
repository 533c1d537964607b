#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/network/Session.h"
#include "testsupport/certificates/CertificateMaker.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace testsupport {

// One part of a multipart body.
struct RecordedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

// One request as the content server received it.
struct RecordedRequest {
    std::string method;
    // As sent (percent escapes kept), without the query.
    std::string path;
    // The query text as sent, without "?"; empty when there was none.
    std::string query;
    // The query's parameters, decoded.
    std::multimap<std::string, std::string> parameters;
    // Header names in lower case; repeated fields joined by ", ".
    std::map<std::string, std::string> headers;
    // Empty for a multipart body, whose parts are below.
    std::string body;
    std::vector<RecordedPart> parts;

    // The field of that name (any case), if sent.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> parameter(const std::string& name) const;
};

// What the server answers on a route.
struct ScriptedAnswer {
    int status = 200;
    std::string body{};
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers{};
    // Waited before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    // Not answered until the test releases the route (or the server stops); then the delay.
    bool held = false;
    // The status line and headers go out, announcing the body, then the connection is closed
    // before any of it: the client sees the connection drop mid-answer.
    bool dropConnection = false;
};

// The content server as the application's tests meet it: HTTPS on 127.0.0.1 at a port the system
// picks, with a certificate chain made at run time whose root the client trusts through its
// session configuration. Every request is recorded. Each route answers its scripted answers in
// order (the last one again when they run out), else the route's default; a path that is no
// known route and has no script answers 404.
class ContentServer {
public:
    ContentServer();
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // "127.0.0.1:<port>", as a configuration names the server's host.
    std::string host() const;
    // "https://127.0.0.1:<port>"
    std::string baseURL() const;
    const CertificateChain& chain() const { return chain_; }
    // A session configuration that trusts this server's root and nothing else.
    foundation::network::SessionConfiguration sessionConfiguration() const;

    // Replaces the answers of a route (method in upper case, path without query).
    void script(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers);
    void script(const std::string& method, const std::string& path, ScriptedAnswer answer);

    // Serves the file's bytes on GET of the path, read in pieces while they are sent (archives of
    // hundreds of megabytes are never held whole). A scripted answer of that path wins.
    void serveFile(const std::string& path, std::filesystem::path file);

    // Lets the held answers of the route go, now and from now on.
    void release(const std::string& method, const std::string& path);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Waits until at least `count` requests have arrived for the path (any path when empty).
    bool waitForRequests(std::size_t count, const std::string& path = {},
        std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    void clearRequests();

    // Stops answering: later connections are refused. Also done when the server goes.
    void stop();

    // The routes that answer without a script, with their default answers.
    static const std::map<std::pair<std::string, std::string>, ScriptedAnswer>& knownRoutes();

private:
    void handle(const httplib::Request& request, httplib::Response& response);

    CertificateChain chain_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<RecordedRequest> requests_;
    struct Script {
        std::vector<ScriptedAnswer> answers;
        std::size_t next = 0;
    };
    std::map<std::pair<std::string, std::string>, Script> scripts_;
    std::set<std::pair<std::string, std::string>> released_;
    std::map<std::string, std::filesystem::path> files_;
};

} // namespace testsupport
