#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"

namespace vitrane::webbridge {

// The arguments of the commands pages post, and the records the application answers with. Every
// key is required when read (missing, null or of another type fails the record; unknown keys are
// ignored) and every key is written, in the order of the fields. Integers refuse fractions.

// An analytics action of a page; every value of "data" is text.
struct TrackActionModel {
    std::string action;
    std::map<std::string, std::string> data;

    bool operator==(const TrackActionModel&) const = default;
    static const foundation::coding::RecordCoding<TrackActionModel>& coding();
};

// An analytics state (screen) of a page; every value of "data" is text.
struct TrackStateModel {
    std::string state;
    std::map<std::string, std::string> data;

    bool operator==(const TrackStateModel&) const = default;
    static const foundation::coding::RecordCoding<TrackStateModel>& coding();
};

struct ChangeWindowRectWithAnimationModel {
    double width = 0;
    double height = 0;
    std::string position;
    double duration = 0;

    bool operator==(const ChangeWindowRectWithAnimationModel&) const = default;
    static const foundation::coding::RecordCoding<ChangeWindowRectWithAnimationModel>& coding();
};

struct StatusBarAnimationModel {
    enum class AnimationType { none, fade, slide };
    friend constexpr auto rawValues(AnimationType)
    {
        return foundation::rawValueTable<AnimationType>(
            {{AnimationType::none, "none"}, {AnimationType::fade, "fade"}, {AnimationType::slide, "slide"}});
    }

    bool hidden = false;
    AnimationType animation = AnimationType::none;
    double duration = 0;

    bool operator==(const StatusBarAnimationModel&) const = default;
    static const foundation::coding::RecordCoding<StatusBarAnimationModel>& coding();
};

// A free-form message as JSON text: a posted body that is no command, and the application's
// answer to it.
struct JSONMessageModel {
    std::string jsonString;

    bool operator==(const JSONMessageModel&) const = default;
    static const foundation::coding::RecordCoding<JSONMessageModel>& coding();
};

struct LaunchAppWithBundleIdModel {
    std::string bundleId;

    bool operator==(const LaunchAppWithBundleIdModel&) const = default;
    static const foundation::coding::RecordCoding<LaunchAppWithBundleIdModel>& coding();
};

// The modes are passed on unchecked: what they mean is the application's business.
struct LaunchCameraModel {
    std::string deviceMode;
    std::string cameraMode;

    bool operator==(const LaunchCameraModel&) const = default;
    static const foundation::coding::RecordCoding<LaunchCameraModel>& coding();
};

struct LaunchPageModel {
    std::string pageName;
    bool present = false;

    bool operator==(const LaunchPageModel&) const = default;
    static const foundation::coding::RecordCoding<LaunchPageModel>& coding();
};

struct LaunchUrlWithPathModel {
    std::string path;

    bool operator==(const LaunchUrlWithPathModel&) const = default;
    static const foundation::coding::RecordCoding<LaunchUrlWithPathModel>& coding();
};

// True makes the web session active, false initialized.
struct BridgeReadyModel {
    bool ready = false;

    bool operator==(const BridgeReadyModel&) const = default;
    static const foundation::coding::RecordCoding<BridgeReadyModel>& coding();
};

struct ExitNotificationModel {
    std::string notificationString;
    std::int64_t notificationDelayDuration = 0;

    bool operator==(const ExitNotificationModel&) const = default;
    static const foundation::coding::RecordCoding<ExitNotificationModel>& coding();
};

// The locale a page switches to. Its keys differ from its fields: "locale", "dir", "url".
struct LocaleInfoModel {
    enum class Key { locale, languageDirection, routePath };
    friend constexpr auto rawValues(Key)
    {
        return foundation::rawValueTable<Key>(
            {{Key::locale, "locale"}, {Key::languageDirection, "dir"}, {Key::routePath, "url"}});
    }

    std::string locale;
    // "ltr" or "rtl" when made from a locale; reading accepts any text.
    std::string languageDirection;
    std::string routePath;

    LocaleInfoModel() = default;
    // The direction is the writing direction of the identifier's language: "rtl" for a
    // right-to-left language, "ltr" for every other and for an identifier without language.
    LocaleInfoModel(std::string locale, std::string routePath);

    bool operator==(const LocaleInfoModel&) const = default;
    static const foundation::coding::RecordCoding<LocaleInfoModel>& coding();
};

// The device facts a page asks for with "getDeviceInfo"; the application fills them.
struct QueryDeviceResponseModel {
    std::string serialNumber;
    std::string storeNumber;
    std::string startingFullPrice;
    std::string startingInstallmentPrice;
    std::string installmentTerms;
    std::string deviceClass;
    std::string deviceSubClass;
    std::string deviceFamily;
    std::string deviceSubFamily;
    std::vector<std::string> locales;

    bool operator==(const QueryDeviceResponseModel&) const = default;
    static const foundation::coding::RecordCoding<QueryDeviceResponseModel>& coding();
};

// The accessibility settings pushed to pages are the view engine's AccessibilitySettingsModel
// (viewengine/web/WebEvents.h).

} // namespace vitrane::webbridge
