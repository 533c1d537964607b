#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/ErasedValue.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// How a picker shows its options.
enum class PickerStyle : std::uint8_t {
    automatic, // menu
    menu, // a button showing the choice; a tap lists the options in a popover
    segmented, // the options side by side, the chosen one raised
    wheel, // a column that shows the chosen option in its middle band; tap or drag to choose
    inlined, // the options one below the other, the chosen one ticked
};
std::string toString(PickerStyle style);

// One option: the value it stands for and how it shows.
struct PickerOption {
    ErasedValue tag;
    View label;
};

// A choice of one option, bound to the selection. Choosing an option sets the binding (animated
// with the standard animation) unless it is chosen already. The style comes from pickerStyle().
class Picker : public View {
public:
    Picker(View label, Binding<ErasedValue> selection, std::vector<PickerOption> options);

    template <typename T> Picker(View label, Binding<T> selection, std::vector<std::pair<T, View>> options)
        : Picker(std::move(label), erased(std::move(selection)), erasedOptions(std::move(options)))
    {
    }

private:
    template <typename T> static Binding<ErasedValue> erased(Binding<T> selection)
    {
        auto get = [selection] { return ErasedValue::make<T>(selection.get()); };
        auto set = [selection](ErasedValue value) {
            if (const T* typed = value.get<T>()) {
                selection.set(*typed);
            }
        };
        return Binding<ErasedValue>(get, set, selection.changes());
    }
    template <typename T> static std::vector<PickerOption> erasedOptions(std::vector<std::pair<T, View>> options)
    {
        std::vector<PickerOption> out;
        out.reserve(options.size());
        for (auto& [tag, label] : options) {
            out.push_back({ErasedValue::make<T>(std::move(tag)), std::move(label)});
        }
        return out;
    }
};

View pickerStyle(const View& view, PickerStyle style);

struct PickerStyleKey {
    using Value = PickerStyle;
    static constexpr const char* name = "pickerStyle";
    static Value defaultValue() { return PickerStyle::automatic; }
};

} // namespace platform::ui
