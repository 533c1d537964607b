#include "webbridge/messages/Serializable.h"

#include <string_view>

#include "platform/support/UTF8.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/messages/DataRequestObject.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SerializableCoding.h"

namespace vitrane::webbridge {

namespace detail {
std::optional<std::string> utf8Text(std::optional<SerializedData> data)
{
    if (!data)
        return std::nullopt;
    std::string text(data->begin(), data->end());
    if (!platform::isValidUTF8(text))
        return std::nullopt;
    return text;
}
} // namespace detail

// The values that cross the bridge.
template std::optional<SerializedData> serializedData(const ResponseObject&);
template std::optional<SerializedData> serializedData(const DataResponseObject<QueryDeviceResponseModel>&);
template std::optional<SerializedData> serializedData(const DataResponseObject<JSONMessageModel>&);
template std::optional<SerializedData> serializedData(const ErrorResponseObject&);
template std::optional<SerializedData> serializedData(const ui::AccessibilitySettingsEvent&);
template std::optional<SerializedData> serializedData(const ui::LifecycleEvent&);
template std::optional<SerializedData> serializedData(const ui::LifecycleEventModel&);
template std::optional<SerializedData> serializedData(const ui::LifecycleEventKind&);
template std::optional<SerializedData> serializedData(const DataRequestObject&);
template std::optional<SerializedData> serializedData(const SerializableParam&);
template std::optional<SerializedData> serializedData(const TrackActionModel&);
template std::optional<SerializedData> serializedData(const TrackStateModel&);
template std::optional<SerializedData> serializedData(const ChangeWindowRectWithAnimationModel&);
template std::optional<SerializedData> serializedData(const StatusBarAnimationModel&);
template std::optional<SerializedData> serializedData(const JSONMessageModel&);
template std::optional<SerializedData> serializedData(const LaunchAppWithBundleIdModel&);
template std::optional<SerializedData> serializedData(const LaunchCameraModel&);
template std::optional<SerializedData> serializedData(const LaunchPageModel&);
template std::optional<SerializedData> serializedData(const LaunchUrlWithPathModel&);
template std::optional<SerializedData> serializedData(const BridgeReadyModel&);
template std::optional<SerializedData> serializedData(const ExitNotificationModel&);
template std::optional<SerializedData> serializedData(const LocaleInfoModel&);
template std::optional<SerializedData> serializedData(const ui::AccessibilitySettingsModel&);
template std::optional<SerializedData> serializedData(const QueryDeviceResponseModel&);

} // namespace vitrane::webbridge
