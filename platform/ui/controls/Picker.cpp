#include "platform/ui/controls/Picker.h"

#include <cmath>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

constexpr double wheelRow = 32;
constexpr int wheelRows = 5;

struct PickerBody : Component {
    View label;
    Binding<ErasedValue> selection;
    std::vector<PickerOption> options;

    PickerBody(View l, Binding<ErasedValue> s, std::vector<PickerOption> o)
        : label(std::move(l))
        , selection(std::move(s))
        , options(std::move(o))
    {
    }

    int selectedIndex(const ErasedValue& current) const
    {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].tag == current) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::function<void()> chooser(std::size_t i) const
    {
        auto binding = selection;
        ErasedValue tag = options[i].tag;
        return [binding, tag] {
            if (!(binding.get() == tag)) {
                withAnimation([&] { binding.set(tag); });
            }
        };
    }

    View segmented(int selected, BodyContext& context) const
    {
        Namespace ns = *context.state<Namespace>(Namespace::make());
        std::vector<std::pair<ViewId, View>> segments;
        for (std::size_t i = 0; i < options.size(); ++i) {
            View segment = options[i].label.lineLimit(1).padding(EdgeInsets{5, 12, 5, 12});
            segment = segment.frame(FrameBounds{.maxWidth = infinity});
            if (static_cast<int>(i) == selected) {
                View pill = ShapeView(Shape::roundedRectangle(6, RoundedCornerStyle::continuous))
                                .fill(Color::systemBackground())
                                .shadow(Color::black().opacity(0.15), 2, 0, 1)
                                .matchedGeometryEffect("selection", ns);
                segment = segment.background(pill);
            }
            segments.emplace_back(
                static_cast<int>(i), segment.contentShape(Shape::rectangle()).onTapGesture(chooser(i)));
        }
        return HStack(VerticalAlignment::center, 0, {ForEach(std::move(segments))})
            .padding(2)
            .background(ShapeView(Shape::roundedRectangle(8, RoundedCornerStyle::continuous))
                            .fill(Color::adaptive(Color::gray(0.9), Color::gray(0.22))));
    }

    View wheel(int selected, BodyContext& context) const
    {
        auto dragged = context.state<double>(0);
        std::vector<std::pair<ViewId, View>> rows;
        for (std::size_t i = 0; i < options.size(); ++i) {
            View row
                = options[i].label.lineLimit(1).frame(FrameBounds{.maxWidth = infinity}).frame(std::nullopt, wheelRow);
            if (static_cast<int>(i) != selected) {
                row = row.opacity(0.45);
            }
            rows.emplace_back(static_cast<int>(i), row.contentShape(Shape::rectangle()).onTapGesture(chooser(i)));
        }
        double middle = (wheelRows - 1) / 2.0;
        double shift = (middle - std::max(0, selected)) * wheelRow + *dragged;
        View column = VStack(HorizontalAlignment::center, 0, {ForEach(std::move(rows))}).offset(0, shift);
        View band = ShapeView(Shape::roundedRectangle(6, RoundedCornerStyle::continuous))
                        .fill(Color::adaptive(Color::gray(0.9), Color::gray(0.22)))
                        .frame(std::nullopt, wheelRow);
        auto binding = selection;
        auto tags = std::make_shared<std::vector<ErasedValue>>();
        for (const auto& o : options) {
            tags->push_back(o.tag);
        }
        int from = selected;
        auto onChanged = [dragged](const DragValue& drag) { dragged.set(drag.translation.y); };
        auto onEnded = [dragged, binding, tags, from](const DragValue& drag) {
            int moved = static_cast<int>(std::lround(-drag.translation.y / wheelRow));
            int index = std::clamp(std::max(0, from) + moved, 0, static_cast<int>(tags->size()) - 1);
            withAnimation([&] {
                dragged.set(0);
                if (index >= 0 && !(binding.get() == (*tags)[static_cast<std::size_t>(index)])) {
                    binding.set((*tags)[static_cast<std::size_t>(index)]);
                }
            });
        };
        return ZStack({band, column.frame(FrameBounds{.maxWidth = infinity}, Alignment::top())})
            .frame(std::nullopt, wheelRow * wheelRows, Alignment::top())
            .clipped()
            .contentShape(Shape::rectangle())
            .onDragGesture(onChanged, onEnded);
    }

    View inlined(int selected, Color accent) const
    {
        std::vector<View> rows;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (i > 0) {
                rows.push_back(Divider());
            }
            View tick = Text(static_cast<int>(i) == selected ? "✓" : " ").foregroundColor(accent);
            rows.push_back(HStack(VerticalAlignment::center, 8, {options[i].label, Spacer(), tick})
                               .padding(EdgeInsets{8, 12, 8, 12})
                               .contentShape(Shape::rectangle())
                               .onTapGesture(chooser(i))
                               .id(static_cast<int>(i)));
        }
        return VStack(HorizontalAlignment::leading, 0, rows);
    }

    View body(BodyContext& context) const override
    {
        if (selection.changes()) {
            context.dependOn(selection.changes());
        }
        int selected = selectedIndex(selection.get());
        PickerStyle style = context.environment<PickerStyleKey>();
        View control;
        switch (style) {
        case PickerStyle::segmented:
            control = segmented(selected, context);
            break;
        case PickerStyle::wheel:
            control = wheel(selected, context);
            break;
        case PickerStyle::inlined:
            control = inlined(selected, tintOf(context));
            break;
        case PickerStyle::automatic:
        case PickerStyle::menu:
            control = menu(selected, context);
            break;
        }
        bool enabled = !context.environment<DisabledKey>();
        View picker = HStack(VerticalAlignment::center, 8, {label, control});
        picker = picker
                     .accessibilityValue(
                         selected >= 0 ? options[static_cast<std::size_t>(selected)].tag.description() : std::string())
                     .accessibilityRole(AccessibilityRole::comboBox);
        return enabled ? picker : picker.opacity(0.4);
    }

    // A button showing the choice; its options open in a popover, and choosing one closes it.
    View menu(int selected, BodyContext& context) const
    {
        auto open = context.state<bool>(false);
        View shown = selected >= 0 ? options[static_cast<std::size_t>(selected)].label : View(Text(" "));
        View face = HStack(VerticalAlignment::center, 6, {shown, menuIndicatorMark()});
        auto close = [open] { open.set(false); };
        std::vector<std::pair<View, std::function<void()>>> entries;
        for (std::size_t i = 0; i < options.size(); ++i) {
            entries.emplace_back(options[i].label, chooser(i));
        }
        Color accent = tintOf(context);
        auto list = [entries, selected, close, accent] {
            std::vector<View> rows;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                View tick = Text(static_cast<int>(i) == selected ? "✓" : " ").foregroundColor(accent);
                auto choose = entries[i].second;
                rows.push_back(HStack(VerticalAlignment::center, 8, {tick, entries[i].first})
                                   .padding(EdgeInsets{6, 8, 6, 12})
                                   .frame(FrameBounds{.maxWidth = infinity}, Alignment::leading())
                                   .contentShape(Shape::rectangle())
                                   .onTapGesture([choose, close] {
                                       close();
                                       choose();
                                   })
                                   .id(static_cast<int>(i)));
            }
            return VStack(HorizontalAlignment::leading, 0, rows).fixedSize(true, false);
        };
        return buttonStyle(Button(face, [open] { open.set(true); }), ButtonStyle::bordered())
            .popover(open.binding(), list);
    }

    std::string name() const override { return "Picker"; }
};

} // namespace

std::string toString(PickerStyle style)
{
    switch (style) {
    case PickerStyle::menu:
        return "menu";
    case PickerStyle::segmented:
        return "segmented";
    case PickerStyle::wheel:
        return "wheel";
    case PickerStyle::inlined:
        return "inline";
    case PickerStyle::automatic:
        break;
    }
    return "automatic";
}

Picker::Picker(View label, Binding<ErasedValue> selection, std::vector<PickerOption> options)
    : View(makeView<PickerBody>(std::move(label), std::move(selection), std::move(options)))
{
}

View pickerStyle(const View& view, PickerStyle style)
{
    return view.environment<PickerStyleKey>(style);
}

} // namespace platform::ui
