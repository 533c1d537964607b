#include "platform/ui/controls/TextField.h"

#include <limits>

#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

constexpr std::size_t atEnd = std::numeric_limits<std::size_t>::max();

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The byte offsets of the characters before and after `at` (UTF-8).
std::size_t previousCharacter(const std::string& s, std::size_t at)
{
    if (at == 0) {
        return 0;
    }
    do {
        --at;
    } while (at > 0 && isContinuation(static_cast<unsigned char>(s[at])));
    return at;
}

std::size_t nextCharacter(const std::string& s, std::size_t at)
{
    if (at >= s.size()) {
        return s.size();
    }
    do {
        ++at;
    } while (at < s.size() && isContinuation(static_cast<unsigned char>(s[at])));
    return at;
}

std::string bullets(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (!isContinuation(c)) {
            out += "•";
        }
    }
    return out;
}

struct TextInput : Component {
    std::string prompt;
    Binding<std::string> text;
    std::function<void()> onSubmit;
    std::function<void(bool)> onEditingChanged;
    bool secure;

    TextInput(std::string p, Binding<std::string> t, std::function<void()> s, std::function<void(bool)> e, bool hidden)
        : prompt(std::move(p))
        , text(std::move(t))
        , onSubmit(std::move(s))
        , onEditingChanged(std::move(e))
        , secure(hidden)
    {
    }

    View body(BodyContext& context) const override
    {
        if (text.changes()) {
            context.dependOn(text.changes());
        }
        auto focused = context.state<bool>(false);
        auto caret = context.state<std::size_t>(atEnd);
        bool enabled = !context.environment<DisabledKey>();
        std::string value = text.get();
        std::size_t at = std::min(*caret, value.size());
        while (at > 0 && at < value.size() && isContinuation(static_cast<unsigned char>(value[at]))) {
            --at;
        }

        auto shown = [&](const std::string& part) { return secure ? bullets(part) : part; };
        View content;
        // The caret lies over the start of the text after it, as high as its line: an empty text
        // is one line high too, so the field keeps its height with or without text or focus.
        auto caretBefore = [&](const std::string& after) {
            return Text(after).overlay(caretBar(tintOf(context)), Alignment::leading());
        };
        if (value.empty()) {
            View hint = Text(prompt).foregroundColor(Color::secondaryLabel());
            content = *focused ? View(HStack(VerticalAlignment::center, 0, {caretBefore(""), hint})) : hint;
        } else if (*focused) {
            content = HStack(
                VerticalAlignment::center, 0, {Text(shown(value.substr(0, at))), caretBefore(shown(value.substr(at)))});
        } else {
            content = Text(shown(value));
        }
        content = content.lineLimit(1).fixedSize(true, false);
        // Text wider than the field shows its end, where typing goes on.
        View line = ViewThatFits({content.frame(FrameBounds{.maxWidth = infinity}, Alignment::leading()),
                                     content.frame(FrameBounds{.maxWidth = infinity}, Alignment::trailing())},
            AxisSet::onlyHorizontal());

        Shape box = Shape::roundedRectangle(6, RoundedCornerStyle::continuous);
        View field = line.padding(EdgeInsets{6, 8, 6, 8})
                         .clipped()
                         .background(ShapeView(box).fill(Color::systemBackground()))
                         .overlay(ShapeView(box).strokeBorder(
                             *focused ? tintOf(context) : Color::gray(0.72), *focused ? 2 : 1));

        auto binding = text;
        auto submit = onSubmit;
        auto editing = onEditingChanged;
        FocusableModifier focus;
        focus.onFocusChange = [focused, caret, editing](bool now) {
            focused.set(now);
            if (now) {
                caret.set(atEnd);
            }
            if (editing) {
                editing(now);
            }
        };
        focus.onText = [binding, caret](const std::string& typed) {
            std::string v = binding.get();
            std::size_t i = std::min(*caret, v.size());
            v.insert(i, typed);
            caret.set(i + typed.size());
            binding.set(std::move(v));
        };
        focus.onKey = [binding, caret, submit](const KeyStroke& key) {
            std::string v = binding.get();
            std::size_t i = std::min(*caret, v.size());
            if (key.key == "BackSpace") {
                std::size_t from = previousCharacter(v, i);
                v.erase(from, i - from);
                caret.set(from);
                binding.set(std::move(v));
            } else if (key.key == "Delete") {
                v.erase(i, nextCharacter(v, i) - i);
                caret.set(i);
                binding.set(std::move(v));
            } else if (key.key == "Left") {
                caret.set(previousCharacter(v, i));
            } else if (key.key == "Right") {
                caret.set(nextCharacter(v, i));
            } else if (key.key == "Home") {
                caret.set(0);
            } else if (key.key == "End") {
                caret.set(v.size());
            } else if (key.key == "Return" || key.key == "KP_Enter") {
                if (submit) {
                    withAnimation([&] { submit(); });
                }
            } else {
                return false;
            }
            return true;
        };
        field = field.contentShape(Shape::rectangle()).focusable(std::move(focus));
        field = secure ? field.accessibilityRole(AccessibilityRole::secureTextBox)
                       : field.accessibilityValue(value).accessibilityRole(AccessibilityRole::textBox);
        field = field.accessibilityLabel(prompt);
        return enabled ? field : field.opacity(0.5);
    }

    static View caretBar(Color color) { return View(color).frame(2, std::nullopt).id("caret"); }

    std::string name() const override { return secure ? "SecureField" : "TextField"; }
    std::string arguments() const override { return "\"" + prompt + "\""; }
};

} // namespace

TextField::TextField(std::string prompt, Binding<std::string> text, std::function<void()> onSubmit,
    std::function<void(bool)> onEditingChanged)
    : View(makeView<TextInput>(
        std::move(prompt), std::move(text), std::move(onSubmit), std::move(onEditingChanged), false))
{
}

SecureField::SecureField(std::string prompt, Binding<std::string> text, std::function<void()> onSubmit)
    : View(makeView<TextInput>(std::move(prompt), std::move(text), std::move(onSubmit), nullptr, true))
{
}

} // namespace platform::ui
