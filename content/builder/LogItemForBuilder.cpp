#include "content/builder/LogItemForBuilder.h"

#include "platform/notifications/NotificationCenter.h"

namespace vitrane::core {

void postLogItemForBuilder(std::string logItem)
{
    platform::NotificationCenter::defaultCenter().post(
        std::string(sendLogItemToQVB), platform::AnyObject::value(std::move(logItem)));
}

} // namespace vitrane::core
