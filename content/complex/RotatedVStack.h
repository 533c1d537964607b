#pragma once

#include <functional>
#include <string>

#include "platform/ui/description/Component.h"

namespace vitrane::core {

// A vertical stack of items drawn a quarter turn anticlockwise inside all the space offered: the
// stack's top-left corner lands at the space's bottom-left corner, the first item at the left
// edge and the next ones to its right, each lying on its side. Layout is that of the space.
class RotatedVStack final : public platform::ui::Component {
public:
    RotatedVStack(double spacing, std::function<platform::ui::View()> content);

    double spacing() const { return spacing_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "RotatedVStack"; }

private:
    double spacing_;
    std::function<platform::ui::View()> content_;
};

} // namespace vitrane::core
