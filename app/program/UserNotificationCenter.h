#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/Notification.h"

namespace vitrane::app {

// The desktop's user notifications as the application uses them: categories, a delegate told of
// notifications presented while the application runs and of answers to them, and delivery.
class UserNotificationCenter {
public:
    struct Request {
        std::string identifier;
        // The text description of what triggered it; none for an immediate one.
        std::optional<std::string> trigger;
        std::string categoryIdentifier;
        std::string title;
        std::string body;
        platform::UserInfo userInfo;
    };
    // How a notification presented while the application runs is shown.
    enum PresentationOption : unsigned { banner = 1u << 0, list = 1u << 1, sound = 1u << 2 };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Each calls its completion exactly once before returning.
        virtual void willPresent(const Request& request, std::function<void(unsigned options)> completion) = 0;
        virtual void didReceive(const Request& request, std::function<void()> completion) = 0;
    };

    virtual ~UserNotificationCenter() = default;
    virtual void setNotificationCategories(std::vector<std::string> identifiers) = 0;
    virtual std::vector<std::string> notificationCategories() const = 0;
    virtual void setDelegate(std::shared_ptr<Delegate> delegate) = 0;
    // Asks the delegate how to present it, then shows it when the options ask for a banner and
    // the desktop offers notifications. False when it was not shown.
    virtual bool add(const Request& request) = 0;
    // An answer to a shown notification, passed to the delegate.
    virtual void receive(const Request& request) = 0;

    // The process's centre: GIO's notifications through the default application when the
    // session bus has a notification service, else one that shows nothing. Its delegate is the
    // application delegate ApplicationAssembly made, removed at the assembly's end.
    static std::shared_ptr<UserNotificationCenter> current();
};

} // namespace vitrane::app
