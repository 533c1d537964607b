#include "testsupport/contentserver/ContentServer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>

namespace testsupport {

using namespace std::chrono_literals;

namespace {

std::string lowerCased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Whether a route's path (a "*" segment matches any one segment) matches the request's.
bool routeMatches(std::string_view route, std::string_view path)
{
    while (!route.empty() || !path.empty()) {
        const auto routeEnd = route.find('/', 1);
        const auto pathEnd = path.find('/', 1);
        const auto routeSegment = route.substr(0, routeEnd);
        const auto pathSegment = path.substr(0, pathEnd);
        if (routeSegment != "/*" && routeSegment != pathSegment)
            return false;
        if (routeSegment == "/*" && pathSegment.size() < 2)
            return false;
        route = routeEnd == std::string_view::npos ? std::string_view{} : route.substr(routeEnd);
        path = pathEnd == std::string_view::npos ? std::string_view{} : path.substr(pathEnd);
    }
    return true;
}

ScriptedAnswer json(std::string body)
{
    return ScriptedAnswer{.body = std::move(body)};
}

} // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    const auto found = headers.find(lowerCased(name));
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> RecordedRequest::parameter(const std::string& name) const
{
    const auto found = parameters.find(name);
    if (found == parameters.end())
        return std::nullopt;
    return found->second;
}

const std::map<std::pair<std::string, std::string>, ScriptedAnswer>& ContentServer::knownRoutes()
{
    // Routes of other areas join this table as their tests need them.
    static const std::map<std::pair<std::string, std::string>, ScriptedAnswer> routes{
        {{"GET", "/api/v1/device/configuration"}, json("{}")},
        {{"GET", "/api/v1/authenticate/health"}, ScriptedAnswer{.status = 204, .contentType = ""}},
        {{"POST", "/api/v1/authenticate"}, json("{}")},
        {{"GET", "/api/v1/translation/translations"}, json("{}")},
        {{"GET", "/api/v1/planogram/sync"}, json("{}")},
        {{"GET", "/api/v1/zmm/content"}, json("[]")},
        {{"GET", "/api/v1/device/update/zmm"}, json("[]")},
        {{"GET", "/api/v1/device/update/configuration"}, json("{}")},
        {{"GET", "/api/v1/device/update/package"}, json("{}")},
        {{"POST", "/api/v1/device/compare/register"}, json("{}")},
        {{"POST", "/api/v1/device/update/price"}, json("{}")},
        {{"POST", "/api/v1/device/register/price"}, json("{}")},
        {{"GET", "/api/v1/device/status"}, json("{}")},
        {{"POST", "/api/v1/device/status"}, json("{}")},
        {{"POST", "/api/v1/device/register"}, json("{}")},
        {{"GET", "/api/v1/stores/countries"}, json("[]")},
        {{"GET", "/api/v1/stores/"}, json("[]")},
        {{"GET", "/api/v1/stores/*/hours-per-day"},
            json(R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],"days":[]})")},
        {{"GET", "/api/v1/device/update/store/hours"},
            json(R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],"days":[]})")},
        {{"POST", "/zuul/api/v1/logs/user-event"}, ScriptedAnswer{.contentType = ""}},
        {{"POST", "/api/v1/logs/system-event"}, ScriptedAnswer{.contentType = ""}},
    };
    return routes;
}

ContentServer::ContentServer()
    : chain_(makeChain())
{
    server_ = std::make_unique<httplib::SSLServer>(
        [&](SSL_CTX& context) { return testsupport::useServerChain(context, chain_); });
    if (!server_->is_valid())
        throw std::runtime_error("the content server could not be set up");
    const auto handler
        = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    const std::string anyPath = R"(/.*)";
    server_->Get(anyPath, handler);
    server_->Post(anyPath, handler);
    server_->Put(anyPath, handler);
    server_->Patch(anyPath, handler);
    server_->Delete(anyPath, handler);
    server_->set_keep_alive_timeout(5);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the content server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

ContentServer::~ContentServer()
{
    stop();
}

void ContentServer::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string ContentServer::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string ContentServer::baseURL() const
{
    return "https://" + host();
}

foundation::network::SessionConfiguration ContentServer::sessionConfiguration() const
{
    auto configuration = foundation::network::SessionConfiguration::defaultConfiguration();
    configuration.trustedRootCertificatesPEM = chain_.root.pem;
    return configuration;
}

void ContentServer::script(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers)
{
    const std::lock_guard lock(mutex_);
    scripts_[{method, path}] = Script{std::move(answers), 0};
    released_.erase({method, path});
}

void ContentServer::serveFile(const std::string& path, std::filesystem::path file)
{
    const std::lock_guard lock(mutex_);
    files_[path] = std::move(file);
}

void ContentServer::release(const std::string& method, const std::string& path)
{
    const std::lock_guard lock(mutex_);
    released_.insert({method, path});
    changed_.notify_all();
}

void ContentServer::script(const std::string& method, const std::string& path, ScriptedAnswer answer)
{
    script(method, path, std::vector<ScriptedAnswer>{std::move(answer)});
}

std::vector<RecordedRequest> ContentServer::requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> ContentServer::requests(const std::string& path) const
{
    std::vector<RecordedRequest> found;
    for (auto& request : requests()) {
        if (request.path == path)
            found.push_back(std::move(request));
    }
    return found;
}

bool ContentServer::waitForRequests(
    std::size_t count, const std::string& path, std::chrono::milliseconds deadline) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] {
        return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const auto& request) {
            return path.empty() || request.path == path;
        })) >= count;
    });
}

void ContentServer::clearRequests()
{
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

void ContentServer::handle(const httplib::Request& request, httplib::Response& response)
{
    RecordedRequest recorded;
    recorded.method = request.method;
    const auto queryStart = request.target.find('?');
    recorded.path = request.target.substr(0, queryStart);
    if (queryStart != std::string::npos)
        recorded.query = request.target.substr(queryStart + 1);
    for (const auto& [name, value] : request.params)
        recorded.parameters.emplace(name, value);
    for (const auto& [name, value] : request.headers) {
        auto& field = recorded.headers[lowerCased(name)];
        field = field.empty() ? value : field + ", " + value;
    }
    recorded.body = request.body;
    for (const auto& [name, part] : request.files)
        recorded.parts.push_back(RecordedPart{part.name, part.filename, part.content_type, part.content});

    ScriptedAnswer answer{.status = 404, .body = R"({"message":"Not Found"})"};
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(recorded);
        changed_.notify_all();
        const auto scripted = scripts_.find({recorded.method, recorded.path});
        const auto served = files_.find(recorded.path);
        if (recorded.method == "GET" && served != files_.end()
            && (scripted == scripts_.end() || scripted->second.answers.empty())) {
            auto stream = std::make_shared<std::ifstream>(served->second, std::ios::binary);
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(served->second, sizeError);
            lock.unlock();
            if (!*stream || sizeError) {
                response.status = 404;
                return;
            }
            response.status = 200;
            response.set_content_provider(static_cast<std::size_t>(size), "application/zip",
                [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    std::vector<char> buffer(std::min<std::size_t>(length, 1 << 20));
                    stream->seekg(static_cast<std::streamoff>(offset));
                    stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                    const auto got = stream->gcount();
                    if (got <= 0)
                        return false;
                    return sink.write(buffer.data(), static_cast<std::size_t>(got));
                });
            return;
        }
        if (scripted != scripts_.end() && !scripted->second.answers.empty()) {
            auto& script = scripted->second;
            answer = script.answers[std::min(script.next, script.answers.size() - 1)];
            ++script.next;
        } else {
            for (const auto& [route, known] : knownRoutes()) {
                if (route.first == recorded.method && routeMatches(route.second, recorded.path)) {
                    answer = known;
                    break;
                }
            }
        }
        if (answer.held) {
            const std::pair route{recorded.method, recorded.path};
            changed_.wait(lock, [&] { return stopping_ || released_.contains(route); });
        }
        if (answer.delay > 0ms)
            changed_.wait_for(lock, answer.delay, [&] { return stopping_; });
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    if (answer.dropConnection) {
        const auto announced = std::max<std::size_t>(answer.body.size(), 1);
        response.set_content_provider(announced, answer.contentType.empty() ? "text/plain" : answer.contentType,
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (!answer.body.empty())
        response.set_content(answer.body, answer.contentType.empty() ? "text/plain" : answer.contentType);
}

} // namespace testsupport
