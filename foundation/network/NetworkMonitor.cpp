#include "foundation/network/NetworkMonitor.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/support/ThreadName.h"

namespace foundation::network {

namespace {

bool isRoutable(const sockaddr* address)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET)
        return true;
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

NetworkPath systemPath()
{
    NetworkPath path;
    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0)
        return path;
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && isRoutable(entry->ifa_addr)
            && std::find(path.interfaces.begin(), path.interfaces.end(), entry->ifa_name) == path.interfaces.end())
            path.interfaces.emplace_back(entry->ifa_name);
    }
    ::freeifaddrs(addresses);
    std::sort(path.interfaces.begin(), path.interfaces.end());
    path.status = path.interfaces.empty() ? NetworkPath::Status::unsatisfied : NetworkPath::Status::satisfied;
    return path;
}

// Listens to the kernel's link, address and route announcements on a thread of its own and
// reports the path whenever it changes.
class NetlinkPathMonitor final : public PathMonitor {
public:
    ~NetlinkPathMonitor() override { cancel(); }

    void start(platform::DispatchQueue queue, UpdateHandler handler) override
    {
        std::lock_guard lock(mutex_);
        if (started_ || cancelled_)
            return;
        started_ = true;
        socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (socket_ >= 0) {
            sockaddr_nl local{};
            local.nl_family = AF_NETLINK;
            local.nl_groups
                = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
            if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                ::close(socket_);
                socket_ = -1;
            }
        }
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this, queue = std::move(queue), handler = std::move(handler)] {
            platform::nameThisThread("vitrane-netwatch");
            run(queue, handler);
        });
    }

    void cancel() override
    {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
            thread_.join();
        }
        cancelled_ = true;
        for (int* fd : {&socket_, &wake_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    NetworkPath currentPath() const override { return systemPath(); }

private:
    void run(const platform::DispatchQueue& queue, const UpdateHandler& handler)
    {
        std::optional<NetworkPath> last;
        for (;;) {
            auto path = systemPath();
            if (path != last) {
                last = path;
                queue.async([handler, path] { handler(path); });
            }
            pollfd watched[2] = {{wake_, POLLIN, 0}, {socket_, POLLIN, 0}};
            const int result = ::poll(watched, socket_ >= 0 ? 2 : 1, -1);
            if (result < 0 && errno == EINTR)
                continue;
            if (result < 0 || (watched[0].revents & POLLIN))
                return;
            // Only that something changed matters; the path is read anew.
            char buffer[8192];
            while (::recv(socket_, buffer, sizeof buffer, 0) > 0) { }
        }
    }

    std::mutex mutex_;
    bool started_ = false;
    bool cancelled_ = false;
    int socket_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace

std::unique_ptr<PathMonitor> makeSystemPathMonitor()
{
    return std::make_unique<NetlinkPathMonitor>();
}

NetworkMonitor::NetworkMonitor()
    : NetworkMonitor(&makeSystemPathMonitor)
{
}

NetworkMonitor::NetworkMonitor(PathMonitorFactory factory)
    : factory_(std::move(factory))
    , monitorQueue_(
          platform::DispatchQueue::serial("com.vastel.ozt.tolvarNetwork.monitorQueue", platform::QoS::unspecified))
    , monitor_(factory_())
{
}

NetworkMonitor::~NetworkMonitor()
{
    setListener(nullptr);
    stop();
}

void NetworkMonitor::setListener(Listener listener)
{
    std::lock_guard lock(state_->mutex);
    state_->listener = std::move(listener);
}

void NetworkMonitor::start()
{
    std::lock_guard lock(mutex_);
    if (enabled_.exchange(true))
        return;
    const auto generation = state_->generation.load();
    monitor_->start(monitorQueue_, [state = state_, generation](const NetworkPath& path) {
        const bool satisfied = path.status == NetworkPath::Status::satisfied;
        Listener listener;
        {
            // Checked and stored under the lock stop() takes, so a stale update never marks a
            // stopped monitor reachable.
            std::lock_guard lock(state->mutex);
            if (state->generation.load() != generation)
                return;
            state->reachable.store(satisfied);
            listener = state->listener;
        }
        if (listener)
            listener(satisfied ? ReachabilityStatus::reachable : ReachabilityStatus::notReachable);
    });
}

void NetworkMonitor::stop()
{
    std::lock_guard lock(mutex_);
    enabled_.store(false);
    {
        std::lock_guard stateLock(state_->mutex);
        state_->generation.fetch_add(1);
        state_->reachable.store(false);
    }
    monitor_->cancel();
    // A cancelled path monitor does not start again.
    monitor_ = factory_();
}

NetworkPath NetworkMonitor::currentPath() const
{
    std::lock_guard lock(mutex_);
    return monitor_->currentPath();
}

} // namespace foundation::network
