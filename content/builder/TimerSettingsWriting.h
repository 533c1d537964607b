#pragma once

namespace boost::json {
class object;
}

namespace vitrane::core {

class PackageTimerSettings;
class TimerSettings;

// The writing of a package's timer settings as their four keys of the package settings object,
// the counterpart of their reading (TimerSettings::decoded): what is read this way writes back and
// reads again equal. The player only reads these keys; the package settings' key list writes them
// in its own place.

// Writes "appTimeout", "usesVisibleResetTimer", "visibleResetTimer" and "visibleResetTimerPage" in
// that order; an absent page as null.
void encodeTimerSettings(const TimerSettings& settings, boost::json::object& container);
// The four keys of the package's timer settings.
void encodeTimerSettings(const PackageTimerSettings& timers, boost::json::object& container);

} // namespace vitrane::core
