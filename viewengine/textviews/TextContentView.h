#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/provider/StateProperties.h"

namespace platform {
struct Notification;
}
namespace platform::ui {
enum class LayoutDirection : std::uint8_t;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The text of a text node, resolved once for one view value: its content, date, slider or
// stepper text with its tokens replaced, and the «${…}» placeholders left in it (disclaimer
// markers and placeholders without a token), in order, repeats kept.
class TextContentViewData {
public:
    TextContentViewData(
        std::shared_ptr<ViewData> data, const StateProperties& stateProperties, const ContentProvider& contentProvider);

    const std::string& text() const { return text_; }
    const std::vector<std::string>& allTokens() const { return allTokens_; }
    const std::shared_ptr<ViewData>& data() const { return data_; }

private:
    std::string text_;
    std::vector<std::string> allTokens_;
    std::shared_ptr<ViewData> data_;
};

// The view of a text node. Its text is fixed when the value is made (the factory makes a new one
// whenever the node or the page changes); the body marks right-to-left text, numbers the
// disclaimer markers in the page's order, renders the markup as styled runs with the node's
// character styles, font and text settings, and ends with the behaviour every view shares. An
// empty text shows an invisible point that still listens for what can make text appear, unless
// the node asks for its empty text to be rendered (backgrounds and frames then show).
class TextContentView final : public platform::ui::Component {
public:
    TextContentView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        const StateProperties& stateProperties);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    // The body described inside a component that already depends on the node (the view factory
    // builds a text node's view this way, without a component of its own).
    platform::ui::View describe(platform::ui::BodyContext& context) const;

    const TextContentViewData& data() const { return *data_; }
    // The text before numbering: with right-to-left marks in right-to-left layout, unless the node
    // (as stored) turns them off.
    std::string displayText(platform::ui::LayoutDirection layout) const;
    // The placeholders of the text that the node lists as disclaimer markers.
    std::vector<std::string> disclaimerTokens() const;
    bool hasDisclaimerTokens() const;
    // The text with each disclaimer marker replaced by its superscript number in the page's order,
    // written in the content's locale; a marker the page does not number is removed. Outside any
    // page root that numbers disclaimers the markers stay as they are.
    std::string numberedText(const std::string& displayText) const;
    bool shouldRenderEmptyText() const;
    // The five text settings of the node, in their fixed order (the first innermost). A line limit
    // equal to the one the text inherits (`inheritedLineLimit`) changes nothing and is left out.
    platform::ui::View applyTextModifiers(
        const platform::ui::View& content, std::optional<std::optional<int>> inheritedLineLimit = std::nullopt) const;

    // The reactions: a page state record for the node becomes its state; a content update that
    // concerns the node, or a change of the numbering, makes the node announce a change.
    void applyStateProperties(const StateProperties& properties) const;
    void handleCustomContentUpdate(const platform::Notification& notification) const;
    void refresh() const;

private:
    std::string numberedText(const std::string& displayText, const std::vector<std::string>& tokens) const;
    platform::ui::View placeholder(const std::shared_ptr<CompositeSettings>& settings) const;
    platform::ui::View pipeline(const std::string& displayText, platform::ui::BodyContext& context,
        const std::shared_ptr<CompositeSettings>& settings) const;

    std::shared_ptr<ViewData> viewData_;
    std::shared_ptr<const TextContentViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
