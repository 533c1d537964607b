#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class CascadeAnimationController;
class CascadeAnimationModifier;
class ContentProvider;
class ViewData;

// The vertical stack of a node: its children (identified by node object) in a lazy or eager
// column, aligned by the reader's text size, each entering through the stack's cascade; then
// dynamic scrolling, the node's background, clipping, navigation title and common behaviour. It
// reports the node's first "appeared" event whenever it appears, and a page's root stack collects
// the legal disclaimers of the views below it.
class VStackView final : public platform::ui::Component {
public:
    VStackView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CascadeAnimationController> cascadeAnimationController);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CascadeAnimationController> cascadeAnimationController_;
};

// The horizontal stack of a node: its children (identified by position) in a lazy or eager row,
// turning into a column above the node's text-size threshold, with the cascade and the stack's
// wrappers as the vertical stack has them.
class HStackView final : public platform::ui::Component {
public:
    HStackView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CascadeAnimationController> cascadeAnimationController);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CascadeAnimationController> cascadeAnimationController_;
};

// The depth stack of a node: its children (identified by position) on top of each other at the
// node's alignment, without cascade, with the stack's wrappers.
class ZStackView final : public platform::ui::Component {
public:
    ZStackView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// The cascade a vertical or horizontal stack gives each of its children: the stack's cascade across
// its variations, its controller, and animation past the top threshold only for a lone child.
CascadeAnimationModifier childCascade(const ViewData& stack, const ContentProvider& contentProvider,
    std::shared_ptr<CascadeAnimationController> controller);

} // namespace vitrane::ui
