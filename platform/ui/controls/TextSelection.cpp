#include "platform/ui/controls/TextSelection.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/BodyContext.h"

namespace platform::ui {

namespace {

void collectTexts(const View& view, std::vector<std::string>& lines)
{
    const ViewNode& node = view.node();
    switch (node.kind) {
    case ViewKind::text: {
        std::string line;
        for (const auto& run : node.as<TextPayload>().runs) {
            line += run.string;
        }
        lines.push_back(std::move(line));
        break;
    }
    case ViewKind::modified:
        collectTexts(node.as<ModifiedPayload>().content, lines);
        break;
    case ViewKind::anyView:
        collectTexts(node.as<AnyViewPayload>().content, lines);
        break;
    case ViewKind::stack:
        for (const auto& child : node.as<StackPayload>().children) {
            collectTexts(child, lines);
        }
        break;
    case ViewKind::group:
        for (const auto& child : node.as<GroupPayload>().children) {
            collectTexts(child, lines);
        }
        break;
    default:
        break;
    }
}

// Ctrl+C, whatever the keyboard's case.
bool isCopyKey(const KeyStroke& key)
{
    return key.control && (key.key == "c" || key.key == "C");
}

struct SelectableTextBody : Component {
    View content;
    std::string text;
    SelectableTextBody(View c, std::string t)
        : content(std::move(c))
        , text(std::move(t))
    {
    }
    View body(BodyContext& context) const override
    {
        auto selected = context.state<bool>(false);
        auto clipboard = context.environment<ClipboardKey>();
        auto copy = [clipboard, copied = text] {
            if (clipboard) {
                clipboard->setText(copied);
            }
        };
        View highlight = selected.get() ? View(ShapeView(Shape::rectangle()).fill(selectionHighlight()))
                                        : View(EmptyView());
        View selectable
            = content.background(highlight)
                  .focusable(FocusableModifier{
                      .onKey =
                          [copy](const KeyStroke& key) {
                              if (!isCopyKey(key)) {
                                  return false;
                              }
                              copy();
                              return true;
                          },
                      .onText = {},
                      .onFocusChange =
                          [selected](bool focused) {
                              if (!focused) {
                                  selected.set(false);
                              }
                          },
                  })
                  .simultaneousTapGesture([selected] { selected.set(true); });
        return contextMenu(selectable, {View(Button("Copy", copy)).id("copy")});
    }
    std::string name() const override { return "TextSelection"; }

    static Color selectionHighlight() { return Color::accentColor().opacity(0.3); }
};

} // namespace

std::string selectableText(const View& view)
{
    std::vector<std::string> lines;
    collectTexts(view, lines);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i ? "\n" : "") + lines[i];
    }
    return text;
}

View textSelection(const View& view, bool enabled)
{
    if (!enabled) {
        return view.environment<TextSelectionKey>(false);
    }
    View selectable = makeView<SelectableTextBody>(view, selectableText(view));
    return selectable.environment<TextSelectionKey>(true).accessibilityAddTraits("isSelectable");
}

} // namespace platform::ui
