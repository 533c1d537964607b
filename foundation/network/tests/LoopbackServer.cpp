#include "LoopbackServer.h"

#include <chrono>
#include <stdexcept>

#include <openssl/ssl.h>

#include "testsupport/certificates/CertificateMaker.h"

namespace networktests {

using namespace std::chrono_literals;

LoopbackServer::LoopbackServer()
    : server_(std::make_unique<httplib::Server>())
{
}

LoopbackServer::LoopbackServer(const tools::certificates::CertificateChain& chain)
    : secure_(true)
{
    server_ = std::make_unique<httplib::SSLServer>(
        [&](SSL_CTX& context) { return testsupport::useServerChain(context, chain); });
}

LoopbackServer::~LoopbackServer()
{
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

void LoopbackServer::start()
{
    if (!server_->is_valid())
        throw std::runtime_error("the loopback server could not be set up");
    // Connections stay open for every request of a test, as a real server's would.
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(5);
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the loopback server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

void LoopbackServer::answer(const std::string& path, std::string text, Gate* gate)
{
    server_->Get(path, [this, text = std::move(text), gate](const httplib::Request&, httplib::Response& response) {
        ++served_;
        if (gate)
            gate->pass();
        response.set_content(text, "text/plain");
    });
}

std::string LoopbackServer::url(const std::string& path) const
{
    return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void Gate::pass()
{
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, 30s, [&] { return open_; });
}

void Gate::open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

bool Gate::waitForArrivals(int count)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return arrived_ >= count; });
}

int Gate::arrivals() const
{
    std::lock_guard lock(mutex_);
    return arrived_;
}

void RecordingLogger::log(const foundation::network::LogEntry& entry)
{
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

std::vector<foundation::network::LogEntry> RecordingLogger::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<foundation::network::LogEntry> RecordingLogger::startingWith(const std::string& text) const
{
    std::vector<foundation::network::LogEntry> found;
    for (auto& entry : entries()) {
        if (entry.message.starts_with(text))
            found.push_back(std::move(entry));
    }
    return found;
}

} // namespace networktests
