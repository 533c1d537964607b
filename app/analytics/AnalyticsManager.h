#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ports/AnalyticsEvents.h"
#include "viewengine/analytics/Event.h"

namespace vitrane::core {
class Package;
}
namespace vitrane::ui {
struct ScovelUserEvent;
}

namespace vitrane::app {

class QVALogManager;
class SystemInformation;

// The application's analytics writer and the event tracker of every opened package: each event
// becomes one record line in "Analytics.log" (through the "analytics" logger) and, while the
// builder's mailbox is open, a "userEventLogged" message to it. Records are built and written on
// the main thread; calls from other threads are queued there. Writing never fails visibly.
class AnalyticsManager final : public AnalyticsEvents,
                               public vitrane::ui::EventTracker,
                               public std::enable_shared_from_this<AnalyticsManager> {
public:
    struct Settings {
        // Where the store number and the lifecycle come from; the shared one when null.
        std::shared_ptr<SystemInformation> systemInformation;
        // Whose "analytics" logger writes; the shared manager (made at the first record) when null.
        std::shared_ptr<QVALogManager> logManager;
    };

    // The process's writer, made once; ApplicationAssembly installs it as every event's recorder.
    static const std::shared_ptr<AnalyticsManager>& shared();
    static std::shared_ptr<AnalyticsManager> make(Settings settings);

    // One record; a later value of a name replaces an earlier one. Any thread.
    void logEvent(const std::string& type, const std::string& name, const Values& values) override;
    // The tracker's entry: the event's type, name and values, unchanged.
    void track(const vitrane::ui::Event& event) override;

    // The package shown now (held weakly: it empties when the package goes).
    std::shared_ptr<vitrane::core::Package> package() const;
    void setPackage(const std::shared_ptr<vitrane::core::Package>& package);

    // In builder preview with a package: that package's store's; else the system information's,
    // "" when none is known. Main thread.
    std::string storeNumber() const;

    // The record these values give now, with every field filled. Main thread.
    vitrane::ui::ScovelUserEvent record(
        const std::string& type, const std::string& name, std::map<std::string, std::string> attributes) const;

private:
    struct Private {
        explicit Private() = default;
    };

public:
    AnalyticsManager(Private, Settings settings);

private:
    void write(const std::string& type, const std::string& name, std::map<std::string, std::string> attributes);

    const Settings settings_;
    mutable std::mutex packageMutex_;
    std::weak_ptr<vitrane::core::Package> package_;
};

} // namespace vitrane::app
