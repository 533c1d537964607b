#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Color.h"

namespace vitrane::core {

// A row of 8-point dots, one per page, the current one darker; 15 points of room around it and
// 8 more below. It takes no input and says nothing to assistive technology.
class PageControl final : public platform::ui::Component {
public:
    static constexpr double dotSize = 8;
    static constexpr double padding = 15;
    static constexpr double extraBottomPadding = 8;
    static constexpr platform::ui::Color currentDotColor = platform::ui::Color::gray();
    static constexpr platform::ui::Color otherDotColor = platform::ui::Color::gray(0.7, 1.0);

    PageControl(std::int64_t numberOfPages, platform::ui::Binding<std::int64_t> currentIndex);

    std::int64_t numberOfPages() const { return numberOfPages_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "PageControl"; }
    std::string arguments() const override;

private:
    std::int64_t numberOfPages_;
    platform::ui::Binding<std::int64_t> currentIndex_;
};

} // namespace vitrane::core
