#include "viewengine/web/WebEvents.h"

#include <utility>

#include "foundation/coding/Coding.h"
#include "platform/accessibility/AccessibilitySettings.h"

namespace vitrane::ui {

AccessibilitySettingsModel AccessibilitySettingsModel::current()
{
    const auto settings = platform::AccessibilitySettings::shared();
    AccessibilitySettingsModel model;
    model.isScreenReaderEnabled = settings->isScreenReaderEnabled();
    model.isReduceMotionEnabled = settings->isReduceMotionEnabled();
    model.isSmartInvertEnabled = settings->isInvertColorsEnabled();
    return model;
}

const foundation::coding::RecordCoding<AccessibilitySettingsModel>& AccessibilitySettingsModel::coding()
{
    using namespace foundation::coding;
    using M = AccessibilitySettingsModel;
    static const RecordCoding<M> table(required("isScreenReaderEnabled", &M::isScreenReaderEnabled),
        required("isReduceMotionEnabled", &M::isReduceMotionEnabled),
        required("isSmartInvertEnabled", &M::isSmartInvertEnabled),
        required("uiContentSizeCategory", &M::uiContentSizeCategory));
    return table;
}

AccessibilitySettingsEvent AccessibilitySettingsEvent::current()
{
    AccessibilitySettingsEvent event;
    event.params = AccessibilitySettingsModel::current();
    return event;
}

const foundation::coding::RecordCoding<AccessibilitySettingsEvent>& AccessibilitySettingsEvent::coding()
{
    using namespace foundation::coding;
    using E = AccessibilitySettingsEvent;
    static const RecordCoding<E> table(required("action", &E::action), required("params", &E::params));
    return table;
}

const foundation::coding::RecordCoding<LifecycleEventModel>& LifecycleEventModel::coding()
{
    using namespace foundation::coding;
    using M = LifecycleEventModel;
    static const RecordCoding<M> table(required("event", &M::event), optional("viewID", &M::viewID));
    return table;
}

LifecycleEvent::LifecycleEvent(LifecycleEventModel params)
    : params(std::move(params))
{
}

const foundation::coding::RecordCoding<LifecycleEvent>& LifecycleEvent::coding()
{
    using namespace foundation::coding;
    using E = LifecycleEvent;
    static const RecordCoding<E> table(required("action", &E::action), required("params", &E::params));
    return table;
}

} // namespace vitrane::ui
