#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::app {

class LocalizationManager;
struct SignOnError;
enum class EnvironmentType;
enum class RootCertificate;

// One alert of the start-up: a title, a message and the button that closes it.
struct StartupAlert {
    std::string title;
    std::string message;
    std::string buttonTitle;
    bool operator==(const StartupAlert&) const = default;
};

// Shows the alerts of the start-up tasks, so that a device that cannot go on says why on screen.
// A call from any thread is moved to the main queue; the alert is shown there.
class AlertPresenter : public std::enable_shared_from_this<AlertPresenter> {
public:
    virtual ~AlertPresenter() = default;
    void present(StartupAlert alert);

protected:
    // On the main thread.
    virtual void show(const StartupAlert& alert) = 0;
};

// Each alert in a window of its own, attached (transient and modal) to the application's front
// window when there is one; its button closes it.
class WindowAlertPresenter final : public AlertPresenter {
public:
    // The front window, asked at each alert; none when not given or when it answers null.
    explicit WindowAlertPresenter(std::function<platform::gtk::WindowHost*()> frontWindow = {});
    ~WindowAlertPresenter() override;

    // The windows of the alerts still open, oldest first.
    std::vector<platform::gtk::WindowHost*> openWindows() const;

protected:
    void show(const StartupAlert& alert) override;

private:
    struct Shown;
    std::function<platform::gtk::WindowHost*()> frontWindow_;
    std::shared_ptr<std::vector<std::unique_ptr<Shown>>> shown_;
};

// The alerts, with their texts looked up by key (default texts given here).
namespace startupalerts {
// The roots that are missing or not trusted, by their display names.
StartupAlert certificatesRequired(const LocalizationManager& texts, const std::vector<RootCertificate>& missing);
// The environment is named when profiles are installed and it is not production.
StartupAlert configurationFetchFailed(const LocalizationManager& texts, const std::string& appVersion,
    bool profilesInstalled, EnvironmentType environment);
// The application's standard error alert for a failed sign-on.
StartupAlert signOnFailed(const LocalizationManager& texts, const SignOnError& error);
StartupAlert downloadFailed(const LocalizationManager& texts, const std::string& errorDescription);
StartupAlert pricesFailed(const LocalizationManager& texts, const std::string& errorDescription);
} // namespace startupalerts

} // namespace vitrane::app
