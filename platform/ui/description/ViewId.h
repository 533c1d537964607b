#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace platform::ui {

// An explicit identity of a view: a number or a text. Views that carry the same
// identity across evaluations keep their state; a changed identity starts afresh.
class ViewId {
public:
    ViewId() = default;
    ViewId(std::int64_t number)
        : value_(number)
    {
    }
    ViewId(int number)
        : value_(static_cast<std::int64_t>(number))
    {
    }
    ViewId(std::string text)
        : value_(std::move(text))
    {
    }
    ViewId(const char* text)
        : value_(std::string(text))
    {
    }

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    std::size_t hash() const;

    friend bool operator==(const ViewId&, const ViewId&) = default;
    std::string description() const;

private:
    std::variant<std::monostate, std::int64_t, std::string> value_;
};

} // namespace platform::ui

template <> struct std::hash<platform::ui::ViewId> {
    std::size_t operator()(const platform::ui::ViewId& id) const { return id.hash(); }
};
