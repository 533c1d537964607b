#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vitrane::app {

class LifecycleContext;

// The operating-system version and the device's store number, asked across the application.
// One shared instance, made on first use and kept.
class SystemInformation {
public:
    using LifecycleSource = std::function<std::shared_ptr<LifecycleContext>()>;

    // The process's instance; its lifecycle is the application's (setApplicationLifecycle), the
    // one ApplicationAssembly launched.
    // Made once, also under racing first uses.
    static const std::shared_ptr<SystemInformation>& shared();
    // The application's lifecycle, which the shared instance reaches; held weakly, so the
    // program's teardown decides when it goes. Any thread.
    static void setApplicationLifecycle(const std::shared_ptr<LifecycleContext>& lifecycle);

    // An instance of its own (tests): the lifecycle the source gives on each read.
    SystemInformation(LifecycleSource lifecycle, std::string systemVersion);

    // "Version <point release> (Build <kernel release>)", read from the system now.
    static std::string currentSystemVersion();

    // As read at creation; callers trim "Version" themselves.
    const std::string& systemVersion() const { return systemVersion_; }
    // The bootstrapped store's number, else the standard default "storeNumber", else nothing.
    // Read anew each time, on the main thread (where the session lives).
    std::optional<std::string> storeNumber() const;
    // Null while the application has none.
    std::shared_ptr<LifecycleContext> lifecycle() const { return lifecycle_ ? lifecycle_() : nullptr; }

private:
    const LifecycleSource lifecycle_;
    const std::string systemVersion_;
};

} // namespace vitrane::app
