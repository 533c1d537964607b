#pragma once

// A reverse geocoding service shaped as Nominatim's, over HTTP on 127.0.0.1: "/reverse" answers
// each request as the test scripts it and records what it was asked. Link PkgConfig::HTTPLIB.
#include <httplib.h>

#include <cstdlib>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TempFolder.h"

namespace testsupport {

// geocode-glib keeps every answer in the user's cache folder by the request's address: a test
// program has a cache folder of its own (set before anything reads it), so that a later run on
// the same port does not find an earlier run's answer there.
struct GeocoderCacheFolder {
    GeocoderCacheFolder() { ::setenv("XDG_CACHE_HOME", folder.path().c_str(), 1); }
    TempFolder folder{"vitrane-geocoder-cache"};
};
inline const GeocoderCacheFolder geocoderCacheFolder;

class NominatimServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    using Script = std::function<Answer(double latitude, double longitude)>;

    // A place in the country of `countryCode` (as Nominatim writes it, in lower case).
    static Answer place(const std::string& countryCode, const std::string& city = "Paris")
    {
        return {200,
            R"({"place_id":1,"licence":"test","osm_type":"node","osm_id":7,"lat":"48.8566","lon":"2.3522",)"
            R"("display_name":")"
                + city + R"(","address":{"city":")" + city + R"(","country":"Somewhere","country_code":")" + countryCode
                + R"("}})"};
    }

    explicit NominatimServer(Script script)
        : script_(std::move(script))
    {
        server_.Get("/reverse", [this](const httplib::Request& request, httplib::Response& response) {
            std::map<std::string, std::string> query(request.params.begin(), request.params.end());
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(query);
            }
            if (!query.contains("lat") || !query.contains("lon")) {
                response.status = 400;
                return;
            }
            const auto answer = script_(std::stod(query["lat"]), std::stod(query["lon"]));
            response.status = answer.status;
            response.set_content(answer.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~NominatimServer()
    {
        server_.stop();
        thread_.join();
    }
    NominatimServer(const NominatimServer&) = delete;
    NominatimServer& operator=(const NominatimServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The query parameters of every request so far.
    std::vector<std::map<std::string, std::string>> requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    const Script script_;
    mutable std::mutex mutex_;
    std::vector<std::map<std::string, std::string>> requests_;
};

} // namespace testsupport
