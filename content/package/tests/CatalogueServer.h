#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "content/backend/Endpoint.h"

namespace vitrane::core::packagetest {

// The catalogue on 127.0.0.1: fixed answers by path.
class CatalogueServer {
public:
    explicit CatalogueServer(std::map<std::string, std::string> answers)
        : answers_(std::move(answers))
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = answers_.find(request.path);
            if (found == answers_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CatalogueServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    const std::map<std::string, std::string> answers_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class CatalogueAdapter final : public EndpointAdapting {
public:
    explicit CatalogueAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

} // namespace vitrane::core::packagetest
