#include "platform/notifications/DistributedNotificationCenter.h"

#include "platform/support/NoDestructor.h"

namespace platform {

DistributedNotificationCenter::~DistributedNotificationCenter()
{
    if (transport_) {
        transport_->stop();
    }
}

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter()
{
    static NoDestructor<DistributedNotificationCenter> center;
    return *center;
}

void DistributedNotificationCenter::setTransport(std::unique_ptr<DistributedNotificationTransport> transport)
{
    if (transport_) {
        transport_->stop();
    }
    transport_ = std::move(transport);
    if (transport_) {
        transport_->start([this](Notification notification) { post(notification); });
    }
}

void DistributedNotificationCenter::postDistributed(const Notification& notification)
{
    post(notification);
    if (transport_) {
        transport_->send(notification);
    }
}

} // namespace platform
