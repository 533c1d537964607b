#pragma once

#include <string>
#include <string_view>

namespace vitrane::app {

enum class EnvironmentType;

// The client-message application identifiers the sign-on service knows this application by, one
// for the production service and one for every test service: 64 lower-case hexadecimal digits.
inline constexpr std::string_view productionClientMessageAppID
    = "3e8d0a6b5c2f4e1a9b7d6c0e2a4f8b1d3c5e7a9b0d2f4a6c8e1b3d5f7a9c0e2b";
inline constexpr std::string_view testClientMessageAppID
    = "5a1c7e3b9d2f6a0c4e8b2d6f0a4c8e2b6d0f4a8c2e6b0d4f8a2c6e0b4d8f2a6c";
inline std::string signOnClientMessageAppID(bool production)
{
    return std::string(production ? productionClientMessageAppID : testClientMessageAppID);
}

// The settings of one sign-on request; fixed once made.
class KeyloomBrimholdConfig {
public:
    KeyloomBrimholdConfig(int appID, std::string clientMessageAppID, bool isProduction, bool allowCancellation)
        : appID_(appID)
        , clientMessageAppID_(std::move(clientMessageAppID))
        , isProduction_(isProduction)
        , allowCancellation_(allowCancellation)
    {
    }

    // The application identifier and the environment's client-message identifier.
    static KeyloomBrimholdConfig forEnvironment(EnvironmentType environment, bool allowCancellation);

    int appID() const { return appID_; }
    const std::string& clientMessageAppID() const { return clientMessageAppID_; }
    bool isProduction() const { return isProduction_; }
    // Whether the user may cancel: a cancellation then ends the request as a failure, no alert.
    bool allowCancellation() const { return allowCancellation_; }

private:
    int appID_;
    std::string clientMessageAppID_;
    bool isProduction_;
    bool allowCancellation_;
};

} // namespace vitrane::app
