// The surfaces of presentations: sheets, covers, popovers, alerts and confirmation dialogs, as
// plain views; the runtime puts them above the window.
#include <algorithm>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace platform::ui {

namespace {

const Color panelColor = Color::systemBackground();
const Color dialogColor = Color::adaptive(Color::gray(0.97), Color::gray(0.17));

View withBinding(const View& presenter, PresentationKind kind, Binding<bool> isPresented, std::function<View()> surface,
    std::function<void()> onDismiss, Edge arrowEdge = Edge::bottom, std::function<void()> escape = {})
{
    PresentationModifier m;
    m.kind = kind;
    m.isPresented = [isPresented] { return isPresented.get(); };
    m.dismiss = [isPresented] {
        if (isPresented.get()) {
            isPresented.set(false);
        }
    };
    m.content = std::move(surface);
    m.onDismiss = std::move(onDismiss);
    m.arrowEdge = arrowEdge;
    m.changes = isPresented.changes();
    m.escape = std::move(escape);
    return presenter.modifier(std::move(m));
}

// A dialog's button: the whole row takes the tap, which closes the dialog and then acts.
View dialogButton(const AlertButton& button, const std::function<void()>& close, bool prominent)
{
    View label = button.label;
    if (button.role == ButtonRole::destructive) {
        label = label.foregroundColor(Color::red());
    } else {
        label = label.foregroundColor(Color::accentColor());
    }
    if (button.role == ButtonRole::cancel || prominent) {
        label = label.font(Font::headline());
    }
    auto action = button.action;
    return label.lineLimit(1)
        .padding(EdgeInsets{11, 8, 11, 8})
        .frame(FrameBounds{.maxWidth = infinity})
        .contentShape(Shape::rectangle())
        .onTapGesture([close, action] {
            close();
            if (action) {
                action();
            }
        })
        .accessibilityRole(AccessibilityRole::button);
}

// Escape in a dialog: its cancel button, if it has one.
std::function<void()> escapeByCancelButton(const std::vector<AlertButton>& buttons, const std::function<void()>& close)
{
    auto cancel = std::find_if(
        buttons.begin(), buttons.end(), [](const AlertButton& b) { return b.role == ButtonRole::cancel; });
    if (cancel == buttons.end()) {
        return [] {};
    }
    return [close, action = cancel->action] {
        close();
        if (action) {
            action();
        }
    };
}

std::vector<AlertButton> orDefault(std::vector<AlertButton> buttons)
{
    if (buttons.empty()) {
        buttons.push_back({Text("OK"), ButtonRole::cancel, {}});
    }
    return buttons;
}

} // namespace

View View::sheet(Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss) const
{
    auto surface = [content] {
        View panel = (content ? content() : View())
                         .frame(FrameBounds{.maxWidth = 720, .maxHeight = infinity})
                         .background(View(panelColor))
                         .clipShape(Shape::roundedRectangle(12, RoundedCornerStyle::continuous));
        return panel.padding(EdgeInsets{40, 24, 0, 24})
            .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity}, Alignment::bottom())
            .transition(Transition::move(Edge::bottom).animation(Animation::standard()));
    };
    return withBinding(*this, PresentationKind::sheet, std::move(isPresented), surface, std::move(onDismiss));
}

View View::fullScreenCover(
    Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss) const
{
    auto surface = [content] {
        return (content ? content() : View())
            .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity})
            .background(View(panelColor))
            .transition(Transition::move(Edge::bottom).animation(Animation::standard()));
    };
    return withBinding(*this, PresentationKind::fullScreenCover, std::move(isPresented), surface, std::move(onDismiss));
}

View View::popover(
    Binding<bool> isPresented, std::function<View()> content, Edge arrowEdge, std::function<void()> onDismiss) const
{
    auto surface = [content] {
        return (content ? content() : View())
            .padding(12)
            .background(ShapeView(Shape::roundedRectangle(10, RoundedCornerStyle::continuous)).fill(panelColor))
            .shadow(Color::black().opacity(0.25), 12, 0, 4)
            .transition(Transition::opacity().animation(Animation::easeOut(0.15)));
    };
    return withBinding(
        *this, PresentationKind::popover, std::move(isPresented), surface, std::move(onDismiss), arrowEdge);
}

View View::alert(
    const View& title, Binding<bool> isPresented, std::vector<AlertButton> buttons, std::optional<View> message) const
{
    auto close = [isPresented] { isPresented.set(false); };
    buttons = orDefault(std::move(buttons));
    auto escape = escapeByCancelButton(buttons, close);
    auto surface = [title, message, buttons = std::move(buttons), close] {
        std::vector<View> texts{title.font(Font::headline()).multilineTextAlignment(TextAlignment::center)};
        if (message) {
            texts.push_back(message->font(Font::footnote()).multilineTextAlignment(TextAlignment::center));
        }
        // Two buttons side by side, more one below the other. Side by side the line between
        // them hangs over the second button's leading edge: a divider in the row itself would
        // take all the height the window offers.
        View choices;
        if (buttons.size() <= 2) {
            std::vector<View> row;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                View button = dialogButton(buttons[i], close, false);
                if (i > 0) {
                    button = button.overlay(
                        HStack(VerticalAlignment::center, 0, {Divider(), Spacer(0)}).allowsHitTesting(false));
                }
                row.push_back(button);
            }
            choices = HStack(VerticalAlignment::center, 0, row);
        } else {
            std::vector<View> column;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                if (i > 0) {
                    column.push_back(Divider());
                }
                column.push_back(dialogButton(buttons[i], close, false));
            }
            choices = VStack(HorizontalAlignment::center, 0, column);
        }
        View box = VStack(HorizontalAlignment::center, 0,
            {VStack(HorizontalAlignment::center, 4, texts).padding(EdgeInsets{18, 16, 16, 16}), Divider(), choices})
                       .frame(270, std::nullopt)
                       .background(View(dialogColor))
                       .clipShape(Shape::roundedRectangle(14, RoundedCornerStyle::continuous))
                       .accessibilityElement(AccessibilityChildBehavior::contain)
                       .accessibilityRole(AccessibilityRole::dialog);
        return box.frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity})
            .transition(Transition::opacity().combined(Transition::scale(1.1)).animation(Animation::easeOut(0.2)));
    };
    return withBinding(*this, PresentationKind::alert, std::move(isPresented), surface, {}, Edge::bottom, escape);
}

View View::confirmationDialog(const View& title, Binding<bool> isPresented, bool titleVisible,
    std::vector<AlertButton> buttons, std::optional<View> message) const
{
    auto close = [isPresented] { isPresented.set(false); };
    buttons = orDefault(std::move(buttons));
    auto escape = escapeByCancelButton(buttons, close);
    auto surface = [title, titleVisible, message, buttons = std::move(buttons), close] {
        Shape rounded = Shape::roundedRectangle(14, RoundedCornerStyle::continuous);
        std::vector<View> actions;
        std::vector<View> cancels;
        if (titleVisible || message) {
            std::vector<View> texts;
            if (titleVisible) {
                texts.push_back(title.font(Font::footnote().bold()).foregroundColor(Color::secondaryLabel()));
            }
            if (message) {
                texts.push_back(message->font(Font::footnote()).foregroundColor(Color::secondaryLabel()));
            }
            actions.push_back(VStack(HorizontalAlignment::center, 4, texts).padding(14));
        }
        for (const auto& button : buttons) {
            if (button.role == ButtonRole::cancel) {
                cancels.push_back(dialogButton(button, close, true).background(View(dialogColor)).clipShape(rounded));
                continue;
            }
            if (!actions.empty()) {
                actions.push_back(Divider());
            }
            actions.push_back(dialogButton(button, close, false));
        }
        std::vector<View> column{
            VStack(HorizontalAlignment::center, 0, actions).background(View(dialogColor)).clipShape(rounded)};
        column.insert(column.end(), cancels.begin(), cancels.end());
        return VStack(HorizontalAlignment::center, 8, column)
            .frame(FrameBounds{.maxWidth = 420})
            .padding(EdgeInsets{8, 8, 16, 8})
            .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity}, Alignment::bottom())
            .transition(Transition::move(Edge::bottom).animation(Animation::standard()));
    };
    return withBinding(
        *this, PresentationKind::confirmationDialog, std::move(isPresented), surface, {}, Edge::bottom, escape);
}

} // namespace platform::ui
