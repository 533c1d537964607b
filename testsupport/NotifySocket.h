#pragma once

// The service manager's end of its notification protocol (sd_notify): a datagram socket bound in
// a folder of its own, whose path a test hands to the program as NOTIFY_SOCKET.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace testsupport {

class NotifySocket {
public:
    NotifySocket()
        : path_(folder_.path() / "notify")
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() { ::close(fd_); }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool bound() const { return bound_; }
    std::string path() const { return path_.string(); }

    // Every message that arrived since the last call, in order.
    std::vector<std::string> received()
    {
        std::vector<std::string> messages;
        char buffer[4096];
        for (ssize_t length; (length = ::recv(fd_, buffer, sizeof buffer, 0)) >= 0;)
            messages.emplace_back(buffer, static_cast<std::size_t>(length));
        return messages;
    }

    // Whether a message arrives within `span`.
    bool arrivesWithin(std::chrono::milliseconds span) const
    {
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, static_cast<int>(span.count())) > 0;
    }

    // The next message, waiting for it up to a second; none when none came.
    std::optional<std::string> next() const
    {
        if (!arrivesWithin(std::chrono::seconds(1)))
            return std::nullopt;
        char buffer[4096];
        const ssize_t length = ::recv(fd_, buffer, sizeof buffer, 0);
        if (length < 0)
            return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(length));
    }

private:
    TempFolder folder_{"vitrane-notify"};
    std::filesystem::path path_;
    int fd_ = -1;
    bool bound_ = false;
};

} // namespace testsupport
