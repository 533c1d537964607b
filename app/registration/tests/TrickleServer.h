#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace registration_tests {

// A plain HTTP server on 127.0.0.1, at a port the system picks, for the answers the content
// server does not give: every request gets the same status line and header fields (any
// Content-Length, whatever follows), then one byte of body every `pace` until the client leaves or
// the server goes; with no pace, nothing more. A download from it trickles, or waits for a body
// its header announced.
class TrickleServer {
public:
    TrickleServer(std::string header, std::chrono::milliseconds pace)
        : header_(std::move(header))
        , pace_(pace)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0
            || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 8) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~TrickleServer()
    {
        if (thread_.joinable()) {
            const char stop = 0;
            (void)!::write(wake_[1], &stop, 1);
            thread_.join();
        }
        for (const int fd : {listener_, wake_[0], wake_[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    bool started() const { return port_ != 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Requests answered, and body bytes sent, so far.
    int requests() const { return requests_.load(); }
    std::int64_t bodyBytesSent() const { return sent_.load(); }

private:
    // Waits until the descriptor is readable, at most the time given (-1: no limit); stop when the
    // server is to stop or the wait failed.
    enum class Wait { ready, timedOut, stop };
    Wait wait(int fd, int milliseconds) const
    {
        pollfd fds[] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int result = ::poll(fds, 2, milliseconds);
        if (result < 0 || fds[1].revents != 0)
            return Wait::stop;
        return result == 0 ? Wait::timedOut : Wait::ready;
    }

    void run()
    {
        while (wait(listener_, -1) == Wait::ready) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            serve(connection);
            ::close(connection);
        }
    }

    void serve(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (wait(connection, -1) != Wait::ready)
                return;
            const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
            if (read <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(read));
        }
        ++requests_;
        if (::send(connection, header_.data(), header_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(header_.size()))
            return;
        const int pace = pace_.count() > 0 ? static_cast<int>(pace_.count()) : -1;
        for (;;) {
            const auto waited = wait(connection, pace);
            if (waited == Wait::stop)
                return;
            if (waited == Wait::ready) {
                // The client closed its side, or sent what this server does not read.
                if (::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    return;
                continue;
            }
            if (::send(connection, "z", 1, MSG_NOSIGNAL) != 1)
                return;
            ++sent_;
        }
    }

    const std::string header_;
    const std::chrono::milliseconds pace_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<std::int64_t> sent_{0};
    std::thread thread_;
};

} // namespace registration_tests
