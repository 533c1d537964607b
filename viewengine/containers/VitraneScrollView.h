#pragma once

#include <memory>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/actions/Action.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::ui {

class ContentProvider;
class ViewBuilders;
class ViewData;

// The view of a scroll node: its children one below the other in a scroll container. A legacy
// node (`isLegacyScroll`) gets a plain scroll container; any other gets the engine's scrolling:
// the node's scroll settings, scroll-to-view requests, the content's position tracked after each
// layout, the vertical direction handed to the children, and the node's scroll actions run when
// the content passes their offsets.
class VitraneScrollView final : public platform::ui::Component {
public:
    // What a standard scroll view keeps between evaluations.
    class Model final : public platform::ObservableObject {
    public:
        // Which way the content last moved; the children read and write it through a binding.
        platform::Published<ParentVerticalScrollDirection> currentVerticalScrollDirection{
            this, ParentVerticalScrollDirection::origin};
        // The top of the content, centred across it, in the scroll view's space, as last seen: at
        // rest x is half the content's width and y its top; both fall as the content scrolls
        // towards its end.
        platform::ui::Point localScrollOffset;
        // The node's scroll actions, loaded each time the view comes on screen.
        std::vector<Action> scrollActions;

        // Takes a new origin: updates the direction, then, when the origin moved, returns the
        // scroll actions whose offsets the move crossed, in list order, and stores the origin.
        std::vector<Action> updateScrollOffset(platform::ui::Point origin);
        // From the new y against the stored one: origin above -10, else up while it falls and
        // down while it grows; an unchanged y keeps the direction.
        void updateVerticalDirection(double y);
        // A binding to the direction that keeps this model alive.
        static platform::ui::Binding<ParentVerticalScrollDirection> directionBinding(
            const std::shared_ptr<Model>& model);
    };

    // Whether a move of the content from one origin to another crosses the action's offsets:
    // each offset the action sets must be passed. Horizontally a threshold at either end counts
    // while x grows and does not while it shrinks; vertically a threshold between the two ys,
    // both ends included, counts either way. An action without offsets runs on every move.
    static bool isCrossed(const Action& action, platform::ui::Point from, platform::ui::Point to);

    VitraneScrollView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VitraneScrollView"; }

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// A plain scroll container along the axes, indicators shown, around the content.
class LegacyScrollView final : public platform::ui::Component {
public:
    LegacyScrollView(platform::ui::AxisSet axis, platform::ui::View content);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "LegacyScrollView"; }

private:
    platform::ui::AxisSet axis_;
    platform::ui::View content_;
};

// Installs the scroll, tab and page-tab views into the builders.
void registerScrollAndTabViews(ViewBuilders& builders);

} // namespace vitrane::ui
