#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace foundation {

// The identity of a task: a random (version 4) UUID.
class TaskIdentifier {
public:
    static TaskIdentifier random();

    // The usual text form, lower case: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    std::string toString() const;

    auto operator<=>(const TaskIdentifier&) const = default;

    std::size_t hash() const { return static_cast<std::size_t>(high_ ^ (low_ * 0x9e3779b97f4a7c15ULL)); }

private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

} // namespace foundation

template <> struct std::hash<foundation::TaskIdentifier> {
    std::size_t operator()(const foundation::TaskIdentifier& identifier) const { return identifier.hash(); }
};
