#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "foundation/network/Logger.h"

namespace tools::certificates {
struct CertificateChain;
}

namespace networktests {

class Gate;

// An HTTP server on 127.0.0.1 at a port the system picks, serving the routes registered on
// server() before start(); TLS with the chain's leaf and intermediate when one is given.
class LoopbackServer {
public:
    LoopbackServer();
    explicit LoopbackServer(const tools::certificates::CertificateChain& chain);
    ~LoopbackServer();

    httplib::Server& server() { return *server_; }
    // Answers GET requests for the path with the text; each answer first waits at the gate
    // when one is given.
    void answer(const std::string& path, std::string text, Gate* gate = nullptr);
    // The answers given so far.
    int served() const { return served_.load(); }
    void start();
    std::string url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::atomic<int> served_{0};
    std::thread thread_;
    int port_ = 0;
    bool secure_ = false;
};

// A gate that handlers wait at until the test opens it; counts who arrived. Declare it before the
// server whose handlers wait at it: a handler still waking at the gate must not outlive it.
class Gate {
public:
    // Waits (at most 30 s) until opened.
    void pass();
    void open();
    // Waits (at most 30 s) until at least count handlers have arrived.
    bool waitForArrivals(int count);
    int arrivals() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

// Keeps every entry the client logs.
class RecordingLogger final : public foundation::network::Logger {
public:
    void log(const foundation::network::LogEntry& entry) override;
    std::vector<foundation::network::LogEntry> entries() const;
    // The entries whose message starts with the text.
    std::vector<foundation::network::LogEntry> startingWith(const std::string& text) const;

private:
    mutable std::mutex mutex_;
    std::vector<foundation::network::LogEntry> entries_;
};

} // namespace networktests
