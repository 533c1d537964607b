#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/offers/OffersFilterData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ContentProvider;
}

namespace vitrane::core {

// Runs one closure each time the content comes into view and another each time it leaves the
// view while the enclosing scroll view last moved up. The content sits in a lazy stack, whose
// entries appear and disappear as they scroll into and out of the visible area; the direction is
// read from the environment at the moment of disappearance (outside a scroll view it never reads
// up, so the disappear closure never runs there).
class AppearanceTrigger final : public platform::ui::Component {
public:
    AppearanceTrigger(
        platform::ui::View content, std::function<void()> onAppearAction, std::function<void()> onDisappearAction);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "AppearanceTrigger"; }

private:
    platform::ui::View content_;
    std::function<void()> onAppearAction_;
    std::function<void()> onDisappearAction_;
};

// The invisible 1 x 1 point marker at the bottom of an offers filter: coming into view it runs the
// filter's "onAppearFromTopActions", leaving the view upwards its "onDisappearToTopActions", with
// the page's settings from the environment and the given provider. The record is used as decoded
// (its variations do not apply).
class AppearanceTriggerView final : public platform::ui::Component {
public:
    AppearanceTriggerView(OffersFilterData offerFilterData, std::shared_ptr<ui::ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "AppearanceTriggerView"; }

private:
    OffersFilterData offerFilterData_;
    std::shared_ptr<ui::ContentProvider> contentProvider_;
};

} // namespace vitrane::core
