#pragma once

#include <string>

namespace platform {

// Who the running program is. The program sets it once at start-up; every
// layer reads it (defaults file names, keychain service, log subsystem).
struct AppIdentity {
    std::string bundleIdentifier = "com.vastel.ozt.VitraneApp";
    std::string name = "VitraneApp";
    std::string version; // marketing version, e.g. "3.2.0"
    std::string build; // build number

    bool operator==(const AppIdentity&) const = default;

    // A copy of the identity in force; safe from any thread.
    static AppIdentity current();
    static void setCurrent(AppIdentity identity);
};

// Installs an identity for the lifetime of this object (tests).
class ScopedAppIdentity {
public:
    explicit ScopedAppIdentity(AppIdentity identity);
    ~ScopedAppIdentity();
    ScopedAppIdentity(const ScopedAppIdentity&) = delete;
    ScopedAppIdentity& operator=(const ScopedAppIdentity&) = delete;

private:
    AppIdentity previous_;
};

} // namespace platform
