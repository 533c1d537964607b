#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/location/FixedLocationProvider.h"
#include "storefinder/systempermissions/PermissionManager.h"
#include "testsupport/MainLoop.h"

namespace sp = vendrel::systempermissions;
namespace pp = platform::permissions;
using sp::AuthorizationStatus;
using sp::Condition;
using sp::Permission;

namespace {

// Scripted ports: each answers what the test set and records what was asked.
struct ScriptedBluetooth final : pp::BluetoothPermissionPlatform {
    pp::BluetoothAuthorization value = pp::BluetoothAuthorization::notDetermined;
    std::function<void()> updated;
    pp::BluetoothAuthorization authorization() const override { return value; }
    std::shared_ptr<void> watch(std::function<void()> stateUpdated) override
    {
        updated = std::move(stateUpdated);
        return std::make_shared<int>(0);
    }
};

struct ScriptedCapture final : pp::CapturePermissionPlatform {
    pp::MediaAuthorization value = pp::MediaAuthorization::notDetermined;
    bool grant = true;
    pp::MediaAuthorization authorization(pp::MediaKind) const override { return value; }
    void requestAccess(pp::MediaKind, std::function<void(bool)> answer) override
    {
        // The platform answers on a thread of its own.
        std::thread([answer, granted = grant] { answer(granted); }).join();
    }
};

struct ScriptedMedia final : pp::PhotoLibraryPermissionPlatform, pp::SpeechPermissionPlatform {
    pp::MediaAuthorization value = pp::MediaAuthorization::notDetermined;
    pp::MediaAuthorization answerWith = pp::MediaAuthorization::authorized;
    pp::MediaAuthorization authorization() const override { return value; }
    void requestAuthorization(std::function<void(pp::MediaAuthorization)> answer) override { answer(answerWith); }
};

struct ScriptedNotifications final : pp::NotificationPermissionPlatform {
    std::optional<pp::NotificationAuthorization> settings = pp::NotificationAuthorization::authorized;
    bool answerOnMainQueue = false;
    void requestSettings(std::function<void(std::optional<pp::NotificationAuthorization>)> answer) override
    {
        if (answerOnMainQueue) {
            platform::DispatchQueue::main().async([answer, value = settings] { answer(value); });
        } else {
            std::thread([answer, value = settings] { answer(value); }).detach();
        }
    }
    void requestAuthorization(std::function<void(bool, std::optional<pp::PlatformError>)> answer) override
    {
        answer(true, std::nullopt);
    }
};

struct ScriptedBrowser final : pp::ServiceBrowser {
    pp::BrowserState current = pp::BrowserState::setup;
    StateHandler handler;
    bool started = false;
    int cancels = 0;
    pp::BrowserState state() const override { return current; }
    void setStateHandler(StateHandler next) override { handler = std::move(next); }
    void start() override { started = true; }
    void cancel() override { ++cancels; }
    std::string resultsDescription() const override { return "[]"; }
    void enter(pp::BrowserState state, std::optional<int> code = std::nullopt)
    {
        current = state;
        std::optional<pp::PlatformError> error;
        if (code) {
            error = pp::PlatformError{"DNSServiceError", *code, {}};
        }
        handler(state, error);
    }
};

struct ScriptedLocalNetwork final : pp::LocalNetworkPermissionPlatform {
    pp::BrowserState initial = pp::BrowserState::setup;
    std::vector<std::string> types;
    std::shared_ptr<ScriptedBrowser> last;
    std::shared_ptr<pp::ServiceBrowser> makeBrowser(const std::string& serviceType) override
    {
        types.push_back(serviceType);
        last = std::make_shared<ScriptedBrowser>();
        last->current = initial;
        return last;
    }
};

struct Answer {
    bool granted;
    std::optional<int> code;
    bool operator==(const Answer&) const = default;
};

class PermissionManagers : public testing::Test {
protected:
    void SetUp() override
    {
        sp::installPermissionPlatforms({bluetooth, capture, media, media, notifications, network});
    }
    void TearDown() override { sp::installPermissionPlatforms({}); }

    sp::AuthorizationCompletion recorder()
    {
        return [this](bool granted, std::optional<pp::PlatformError> error) {
            answers.push_back({granted, error ? std::optional<int>(error->code) : std::nullopt});
        };
    }

    std::shared_ptr<ScriptedBluetooth> bluetooth = std::make_shared<ScriptedBluetooth>();
    std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
    std::shared_ptr<ScriptedMedia> media = std::make_shared<ScriptedMedia>();
    std::shared_ptr<ScriptedNotifications> notifications = std::make_shared<ScriptedNotifications>();
    std::shared_ptr<ScriptedLocalNetwork> network = std::make_shared<ScriptedLocalNetwork>();
    std::vector<Answer> answers;
};

} // namespace

TEST_F(PermissionManagers, DefaultManagersExistForTheEightRequestablePermissions)
{
    for (Permission permission : sp::allPermissions) {
        auto manager = sp::makeDefaultManager(permission);
        bool expected = permission == Permission::bluetooth || permission == Permission::camera
            || permission == Permission::location || permission == Permission::localNetwork
            || permission == Permission::microphone || permission == Permission::notification
            || permission == Permission::photoLibrary || permission == Permission::speech;
        SCOPED_TRACE(sp::title(sp::propertyKey(permission)));
        ASSERT_EQ(manager != nullptr, expected);
        if (manager) {
            EXPECT_EQ(manager->permission(), permission);
            EXPECT_EQ(manager->condition(), Condition::optional);
            EXPECT_EQ(manager->configuration(), nullptr);
        }
    }
}

TEST_F(PermissionManagers, StatusIsReadFreshAndWritesAreIgnored)
{
    capture->value = pp::MediaAuthorization::restricted;
    media->value = pp::MediaAuthorization::limited;
    bluetooth->value = pp::BluetoothAuthorization::allowedAlways;
    notifications->settings = pp::NotificationAuthorization::provisional;
    network->initial = pp::BrowserState::ready;
    struct Case {
        Permission permission;
        AuthorizationStatus expected;
    };
    for (Case c : {Case{Permission::camera, AuthorizationStatus::denied},
             Case{Permission::microphone, AuthorizationStatus::denied},
             Case{Permission::photoLibrary, AuthorizationStatus::denied},
             Case{Permission::speech, AuthorizationStatus::denied},
             Case{Permission::bluetooth, AuthorizationStatus::authorized},
             Case{Permission::notification, AuthorizationStatus::authorized},
             Case{Permission::localNetwork, AuthorizationStatus::authorized}}) {
        auto manager = sp::makeDefaultManager(c.permission);
        SCOPED_TRACE(sp::title(sp::propertyKey(c.permission)));
        EXPECT_EQ(manager->status(), c.expected);
        manager->setStatus(
            c.expected == AuthorizationStatus::denied ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
        EXPECT_EQ(manager->status(), c.expected);
    }
    EXPECT_EQ(network->types.back(), "_skr-multipeer._tcp");

    capture->value = pp::MediaAuthorization::authorized;
    auto camera = sp::makeDefaultManager(Permission::camera);
    EXPECT_EQ(camera->status(), AuthorizationStatus::authorized);
    capture->value = pp::MediaAuthorization::notDetermined;
    EXPECT_EQ(camera->status(), AuthorizationStatus::notDetermined);
}

TEST_F(PermissionManagers, BluetoothReportsAtEveryStateUpdate)
{
    auto manager = std::make_shared<sp::BluetoothManager>(Condition::required);
    manager->requestAuthorization(recorder());
    ASSERT_TRUE(bluetooth->updated);
    bluetooth->updated();
    bluetooth->updated();
    bluetooth->value = pp::BluetoothAuthorization::restricted;
    bluetooth->updated();
    EXPECT_EQ(answers, (std::vector<Answer>{{true, {}}, {true, {}}, {false, {}}}));
}

TEST_F(PermissionManagers, CaptureAnswersArriveOnTheMainQueue)
{
    capture->grant = false;
    auto microphone = std::make_shared<sp::MicrophoneManager>(Condition::required);
    bool onMain = false;
    microphone->requestAuthorization([&](bool granted, std::optional<pp::PlatformError>) {
        onMain = platform::DispatchQueue::isMainThread();
        answers.push_back({granted, {}});
    });
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !answers.empty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answers, (std::vector<Answer>{{false, {}}}));
}

TEST_F(PermissionManagers, PhotoLibraryCountsLimitedAsGrantedAndSpeechIgnoresNotDetermined)
{
    media->answerWith = pp::MediaAuthorization::limited;
    std::make_shared<sp::PhotoLibraryManager>(Condition::required)->requestAuthorization(recorder());
    EXPECT_EQ(answers, (std::vector<Answer>{{true, {}}}));

    auto speech = std::make_shared<sp::SpeechManager>(Condition::required);
    media->answerWith = pp::MediaAuthorization::notDetermined;
    speech->requestAuthorization(recorder());
    EXPECT_EQ(answers.size(), 1u);
    media->answerWith = pp::MediaAuthorization::restricted;
    speech->requestAuthorization(recorder());
    EXPECT_EQ(answers.back(), (Answer{false, {}}));
}

TEST_F(PermissionManagers, LocalNetworkAnswersPerBrowserState)
{
    auto manager = std::make_shared<sp::LocalNetworkManager>(Condition::required);

    manager->requestAuthorization(recorder());
    auto browser = network->last;
    EXPECT_TRUE(browser->started);
    browser->enter(pp::BrowserState::failed, pp::kDnsServiceDaemonGone);
    EXPECT_EQ(browser->cancels, 1);
    EXPECT_EQ(answers, (std::vector<Answer>{{false, pp::kDnsServiceDaemonGone}}));

    answers.clear();
    manager->requestAuthorization(recorder());
    browser = network->last;
    browser->enter(pp::BrowserState::failed, -65537);
    EXPECT_EQ(browser->cancels, 1);
    EXPECT_TRUE(answers.empty());
    browser->enter(pp::BrowserState::cancelled);
    EXPECT_EQ(answers, (std::vector<Answer>{{false, {}}}));

    for (int code : {pp::kDnsServiceTimeout, pp::kDnsServicePolicyDenied, -65540}) {
        answers.clear();
        manager->requestAuthorization(recorder());
        network->last->enter(pp::BrowserState::waiting, code);
        EXPECT_EQ(network->last->cancels, 1);
        EXPECT_EQ(answers.size(), code == -65540 ? 0u : 1u) << code;
    }

    answers.clear();
    manager->requestAuthorization(recorder());
    network->last->enter(pp::BrowserState::setup);
    network->last->enter(pp::BrowserState::ready);
    EXPECT_EQ(answers, (std::vector<Answer>{{true, {}}}));
}

TEST_F(PermissionManagers, LocationWhenInUseIsFalseAtOnceAndTrueOnALaterChange)
{
    std::shared_ptr<platform::FixedLocationProvider> provider;
    auto manager = std::make_shared<sp::DeviceLocationManager>(Condition::required, [&] {
        provider = std::make_shared<platform::FixedLocationProvider>(std::nullopt,
            platform::LocationAuthorizationStatus::authorizedWhenInUse,
            platform::LocationAuthorizationStatus::authorizedWhenInUse);
        return provider;
    });
    manager->requestAuthorization(recorder());
    EXPECT_EQ(answers, (std::vector<Answer>{{false, {}}}));
    provider->setAuthorizationStatus(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), (Answer{true, {}}));
    EXPECT_EQ(manager->status(), AuthorizationStatus::authorized);
}

TEST_F(PermissionManagers, LocationNotDeterminedAsksAndReportsTheAnswer)
{
    auto manager = std::make_shared<sp::DeviceLocationManager>(Condition::required, [] {
        return std::make_shared<platform::FixedLocationProvider>(
            std::nullopt, platform::LocationAuthorizationStatus::denied);
    });
    manager->requestAuthorization(recorder());
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<Answer>{{false, {}}}));
}

// The settings answer may need the main queue, which the reader blocks: the
// read must give up in time and say not determined.
TEST_F(PermissionManagers, NotificationStatusDoesNotWaitForTheMainQueue)
{
    notifications->answerOnMainQueue = true;
    auto manager = std::make_shared<sp::NotificationManager>(Condition::required);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(manager->status(), AuthorizationStatus::notDetermined);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    testsupport::drainMainLoop(); // the late answer finds nobody waiting

    notifications->answerOnMainQueue = false;
    notifications->settings = pp::NotificationAuthorization::denied;
    EXPECT_EQ(manager->status(), AuthorizationStatus::denied);
    notifications->settings = std::nullopt;
    EXPECT_EQ(manager->status(), AuthorizationStatus::notDetermined);
}
