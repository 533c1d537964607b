#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/ErasedValue.h"
#include "platform/ui/description/Navigation.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// What the pages of a navigation stack reach through the environment (NavigationStackKey):
// pushing a destination value onto the stack's path, popping back, and how deep the page is
// (0: the root page; outside a stack the actions do nothing).
struct NavigationStackAccess {
    std::function<void(const ErasedValue& value)> push;
    // Removes the top page (or nothing on the root page).
    std::function<void()> pop;
    // Keeps the first `count` destinations of the path.
    std::function<void(std::size_t count)> popTo;
    std::size_t depth = 0;
    bool inStack = false;

    std::string description() const { return inStack ? "stack, depth " + std::to_string(depth) : "none"; }
};

struct NavigationStackKey {
    using Value = NavigationStackAccess;
    static constexpr const char* name = "navigationStack";
    static Value defaultValue() { return {}; }
};

// A stack of pages: the root page and one page per value of the path, the last on top under a
// navigation bar with its title (navigationTitle()), its toolbar items and, on pushed pages, a
// back control ("navigationBack") that pops the top page. Pages under the top keep their state
// but are neither drawn nor hit. A pushed page sees IsPresentedKey true and a dismiss action
// that pops it (and what lies above it). Pushing and popping through the back control animate.
class NavigationStack : public View {
public:
    // `destination` makes the page of a value of the path: View(const T&).
    template <typename T, typename Destination>
    NavigationStack(Binding<std::vector<T>> path, View root, Destination destination)
        : NavigationStack(
            erase(std::move(path), std::function<View(const T&)>(std::move(destination))), std::move(root))
    {
    }

    // The path, type-erased: how long it is, the page and identity of each value, and how to
    // shorten and lengthen it.
    struct Path {
        std::function<std::size_t()> count;
        std::function<View(std::size_t index)> page;
        std::function<std::string(std::size_t index)> identity;
        std::function<void(std::size_t count)> truncate;
        std::function<void(const ErasedValue& value)> append;
        ChangeHook changes;
    };
    NavigationStack(Path path, View root);

private:
    template <typename T> static Path erase(Binding<std::vector<T>> path, std::function<View(const T&)> destination)
    {
        Path erased;
        erased.count = [path] { return path.get().size(); };
        erased.page = [path, destination](std::size_t i) {
            auto values = path.get();
            return i < values.size() && destination ? destination(values[i]) : View();
        };
        erased.identity = [path](std::size_t i) {
            auto values = path.get();
            return i < values.size() ? describeValue(values[i]) : std::string();
        };
        erased.truncate = [path](std::size_t count) {
            auto values = path.get();
            if (count < values.size()) {
                values.resize(count);
                path.set(std::move(values));
            }
        };
        erased.append = [path](const ErasedValue& value) {
            if (const T* typed = value.get<T>()) {
                auto values = path.get();
                values.push_back(*typed);
                path.set(std::move(values));
            }
        };
        erased.changes = path.changes();
        return erased;
    }
};

// A control that pushes `value` onto the enclosing navigation stack.
class NavigationLink : public View {
public:
    template <typename T>
    NavigationLink(View label, T value)
        : NavigationLink(std::move(label), ErasedValue::make<T>(std::move(value)))
    {
    }
    NavigationLink(View label, ErasedValue value);
};

} // namespace platform::ui
