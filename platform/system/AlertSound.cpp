#include "platform/system/AlertSound.h"

#include <utility>

namespace platform {

namespace {

class SilentAlertSound final : public AlertSound {
public:
    void play() override { }
};

std::shared_ptr<AlertSound>& installedAlertSound()
{
    static std::shared_ptr<AlertSound> sound = std::make_shared<SilentAlertSound>();
    return sound;
}

} // namespace

AlertSound& AlertSound::current()
{
    return *installedAlertSound();
}

std::shared_ptr<AlertSound> AlertSound::setCurrent(std::shared_ptr<AlertSound> sound)
{
    if (!sound)
        sound = std::make_shared<SilentAlertSound>();
    return std::exchange(installedAlertSound(), std::move(sound));
}

} // namespace platform
