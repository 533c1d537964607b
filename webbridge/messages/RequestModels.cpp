#include "webbridge/messages/RequestModels.h"

#include <unicode/uloc.h>

#include <utility>

#include "foundation/coding/Coding.h"

namespace vitrane::webbridge {

using namespace foundation::coding;

const RecordCoding<TrackActionModel>& TrackActionModel::coding()
{
    using M = TrackActionModel;
    static const RecordCoding<M> table(required("action", &M::action), required("data", &M::data));
    return table;
}

const RecordCoding<TrackStateModel>& TrackStateModel::coding()
{
    using M = TrackStateModel;
    static const RecordCoding<M> table(required("state", &M::state), required("data", &M::data));
    return table;
}

const RecordCoding<ChangeWindowRectWithAnimationModel>& ChangeWindowRectWithAnimationModel::coding()
{
    using M = ChangeWindowRectWithAnimationModel;
    static const RecordCoding<M> table(required("width", &M::width), required("height", &M::height),
        required("position", &M::position), required("duration", &M::duration));
    return table;
}

const RecordCoding<StatusBarAnimationModel>& StatusBarAnimationModel::coding()
{
    using M = StatusBarAnimationModel;
    static const RecordCoding<M> table(
        required("hidden", &M::hidden), required("animation", &M::animation), required("duration", &M::duration));
    return table;
}

const RecordCoding<JSONMessageModel>& JSONMessageModel::coding()
{
    static const RecordCoding<JSONMessageModel> table(required("jsonString", &JSONMessageModel::jsonString));
    return table;
}

const RecordCoding<LaunchAppWithBundleIdModel>& LaunchAppWithBundleIdModel::coding()
{
    static const RecordCoding<LaunchAppWithBundleIdModel> table(
        required("bundleId", &LaunchAppWithBundleIdModel::bundleId));
    return table;
}

const RecordCoding<LaunchCameraModel>& LaunchCameraModel::coding()
{
    using M = LaunchCameraModel;
    static const RecordCoding<M> table(required("deviceMode", &M::deviceMode), required("cameraMode", &M::cameraMode));
    return table;
}

const RecordCoding<LaunchPageModel>& LaunchPageModel::coding()
{
    using M = LaunchPageModel;
    static const RecordCoding<M> table(required("pageName", &M::pageName), required("present", &M::present));
    return table;
}

const RecordCoding<LaunchUrlWithPathModel>& LaunchUrlWithPathModel::coding()
{
    static const RecordCoding<LaunchUrlWithPathModel> table(required("path", &LaunchUrlWithPathModel::path));
    return table;
}

const RecordCoding<BridgeReadyModel>& BridgeReadyModel::coding()
{
    static const RecordCoding<BridgeReadyModel> table(required("ready", &BridgeReadyModel::ready));
    return table;
}

const RecordCoding<ExitNotificationModel>& ExitNotificationModel::coding()
{
    using M = ExitNotificationModel;
    static const RecordCoding<M> table(required("notificationString", &M::notificationString),
        required("notificationDelayDuration", &M::notificationDelayDuration));
    return table;
}

namespace {

std::string writingDirection(const std::string& locale)
{
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(locale.c_str(), language, sizeof language, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || language[0] == '\0')
        return "ltr";
    status = U_ZERO_ERROR;
    const auto orientation = uloc_getCharacterOrientation(language, &status);
    return U_SUCCESS(status) && orientation == ULOC_LAYOUT_RTL ? "rtl" : "ltr";
}

} // namespace

LocaleInfoModel::LocaleInfoModel(std::string locale, std::string routePath)
    : locale(std::move(locale))
    , routePath(std::move(routePath))
{
    languageDirection = writingDirection(this->locale);
}

const RecordCoding<LocaleInfoModel>& LocaleInfoModel::coding()
{
    using M = LocaleInfoModel;
    static const RecordCoding<M> table(required(foundation::rawValue(Key::locale), &M::locale),
        required(foundation::rawValue(Key::languageDirection), &M::languageDirection),
        required(foundation::rawValue(Key::routePath), &M::routePath));
    return table;
}

const RecordCoding<QueryDeviceResponseModel>& QueryDeviceResponseModel::coding()
{
    using M = QueryDeviceResponseModel;
    static const RecordCoding<M> table(required("serialNumber", &M::serialNumber),
        required("storeNumber", &M::storeNumber), required("startingFullPrice", &M::startingFullPrice),
        required("startingInstallmentPrice", &M::startingInstallmentPrice),
        required("installmentTerms", &M::installmentTerms), required("deviceClass", &M::deviceClass),
        required("deviceSubClass", &M::deviceSubClass), required("deviceFamily", &M::deviceFamily),
        required("deviceSubFamily", &M::deviceSubFamily), required("locales", &M::locales));
    return table;
}

} // namespace vitrane::webbridge
