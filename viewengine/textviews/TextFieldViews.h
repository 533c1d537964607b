#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// One-line inputs of a node. The prompt is the page's text bound to the node's stored name (an
// unbound name gives no prompt). What is typed belongs to the view alone: no published value,
// state record or node property sees it, and a view made anew starts empty. Return runs the
// node's actions (across its variations at that moment) in the standard animation.
class TextFieldView final : public platform::ui::Component {
public:
    TextFieldView(
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, std::string text = {});

    // Also runs the node's began actions when the field takes the focus and its ended actions
    // when it loses it, at once; draws the node's colour behind the field when it resolves.
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::string text_;
};

// The same input showing a bullet for every character; it has no background and runs nothing on
// focus changes.
class SecureFieldView final : public platform::ui::Component {
public:
    SecureFieldView(std::shared_ptr<ViewData> data, std::string text, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::string text_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
