#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vitrane::app {

// Where the application's analytics events go. None are recorded until the program installs
// the analytics writer (AnalyticsManager); tests install their own.
class AnalyticsEvents {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~AnalyticsEvents() = default;
    // One event: its type, its name and its named values.
    virtual void logEvent(const std::string& type, const std::string& name, const Values& values) = 0;

    // The installed recorder (one that drops every event unless one was installed). Any thread.
    // The program's is the one ApplicationAssembly installs (the analytics writer).
    static std::shared_ptr<AnalyticsEvents> shared();
    // Null puts the dropping one back.
    static void setShared(std::shared_ptr<AnalyticsEvents> events);
};

// The application error event: type "app-error", name "AppError", one value "AppError".
void logAppErrorEvent(const std::string& error);

} // namespace vitrane::app
