#pragma once

#include <string_view>

namespace vitrane::app::essentials {

// Modules of the essentials package that hold nothing yet but a greeting.
struct ScovelCore {
    std::string_view text() const { return "Hello, World!"; }
};
struct ScovelContent {
    std::string_view text() const { return "Hello, World!"; }
};
struct ScovelDevice {
    std::string_view text() const { return "Hello, World!"; }
};
struct ScovelRetailStore {
    std::string_view text() const { return "Hello, World!"; }
};
struct ScovelNetwork {
    std::string_view text() const { return "Hello, World!"; }
};

} // namespace vitrane::app::essentials
