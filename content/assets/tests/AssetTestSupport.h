#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "content/backend/Endpoint.h"
#include "content/package/Package.h"
#include "testsupport/TempFolder.h"

namespace vitrane::core::assettest {

// A 1x1 PNG picture.
inline std::string pictureBytes()
{
    static const unsigned char png[]
        = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0xf8, 0x5f, 0x0f, 0x00, 0x02, 0x87, 0x01, 0x80,
            0xeb, 0x47, 0xba, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// A server on 127.0.0.1 with fixed answers by path (project assets by their "assetPath"
// parameter); counts the requests it serves.
class AssetServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentDisposition;
        // Held until release() when set.
        bool held = false;
    };

    explicit AssetServer(std::map<std::string, Answer> answers)
        : answers_(std::move(answers))
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::string key = request.path;
            if (request.has_param("assetPath"))
                key = "asset:" + request.get_param_value("assetPath");
            Answer answer;
            {
                std::unique_lock lock(mutex_);
                ++requests_;
                const auto found = answers_.find(key);
                if (found == answers_.end()) {
                    response.status = 404;
                    response.set_content("not here", "text/plain");
                    return;
                }
                answer = found->second;
                if (answer.held)
                    released_.wait(lock, [this] { return released; });
            }
            response.status = answer.status;
            if (!answer.contentDisposition.empty())
                response.set_header("Content-Disposition", answer.contentDisposition);
            response.set_content(answer.body, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AssetServer()
    {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string baseURL() const { return url(""); }
    int requests() const
    {
        const std::scoped_lock lock(mutex_);
        return requests_;
    }
    void release()
    {
        {
            const std::scoped_lock lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }

private:
    std::map<std::string, Answer> answers_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    int requests_ = 0;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class AssetServerAdapter final : public EndpointAdapting {
public:
    explicit AssetServerAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

// A package whose folder is a temporary folder; its assets folder is made.
struct FolderPackage {
    testsupport::TempFolder folder;
    std::shared_ptr<Package> package = Package::make();

    FolderPackage()
    {
        package->url = folder.path() / "package";
        std::filesystem::create_directories(assets());
    }
    std::filesystem::path assets() const { return *package->assetsURL(); }
    std::filesystem::path write(const std::string& relative, const std::string& bytes = "x") const
    {
        const auto path = assets() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

inline std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace vitrane::core::assettest
