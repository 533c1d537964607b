#include "viewengine/device/DeviceProperties.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/NoDestructor.h"

namespace vitrane::ui {

DeviceProperties& DeviceProperties::shared()
{
    static platform::NoDestructor<std::shared_ptr<DeviceProperties>> instance(make());
    return **instance;
}

std::shared_ptr<DeviceProperties> DeviceProperties::make()
{
    auto properties = std::make_shared<DeviceProperties>(Private{});
    platform::DispatchQueue::main().async([weak = std::weak_ptr<DeviceProperties>(properties)] {
        if (auto alive = weak.lock())
            alive->setPreviewDeviceProperties(PreviewDeviceProperties{});
    });
    return properties;
}

DeviceProperties::DeviceProperties(Private)
    : deviceType_(foundation::rawValue(defaultPreviewDevice))
{
}

void DeviceProperties::setPreviewDeviceProperties(PreviewDeviceProperties properties)
{
#ifndef NDEBUG
    if (!platform::DispatchQueue::isMainThread()) {
        std::fputs("DeviceProperties: the preview device is set off the main thread\n", stderr);
        std::abort();
    }
#endif
    previewDeviceProperties_ = properties;
    applyPreviewDevice();
}

void DeviceProperties::applyPreviewDevice()
{
    const auto& preview = previewDeviceProperties_.get();
    deviceType_ = foundation::rawValue(preview.device);
    orientation_ = preview.orientation;
    windowSize_ = preview.screenSize();
}

} // namespace vitrane::ui
