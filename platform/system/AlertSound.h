#pragma once

#include <memory>

namespace platform {

// The short system sound that tells the user an entry was refused or corrected. The window host
// installs one that rings the display's bell; until then (no display, a service without windows)
// playing it does nothing. Used on the main thread.
class AlertSound {
public:
    virtual ~AlertSound() = default;

    virtual void play() = 0;

    // The installed sound, or a silent one.
    static AlertSound& current();
    // Installs `sound` (null: the silent one) and returns the one it replaces.
    static std::shared_ptr<AlertSound> setCurrent(std::shared_ptr<AlertSound> sound);
};

// Installs a sound for a scope (a test's recorder) and puts the earlier one back at its end.
class ScopedAlertSound {
public:
    explicit ScopedAlertSound(std::shared_ptr<AlertSound> sound)
        : previous_(AlertSound::setCurrent(std::move(sound)))
    {
    }
    ~ScopedAlertSound() { AlertSound::setCurrent(std::move(previous_)); }
    ScopedAlertSound(const ScopedAlertSound&) = delete;
    ScopedAlertSound& operator=(const ScopedAlertSound&) = delete;

private:
    std::shared_ptr<AlertSound> previous_;
};

} // namespace platform
