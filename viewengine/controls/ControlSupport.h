#pragma once

#include <string>
#include <utility>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

namespace detail {
template <typename Make> class EnvironmentReadingView final : public platform::ui::Component {
public:
    EnvironmentReadingView(std::string name, Make make)
        : name_(std::move(name))
        , make_(std::move(make))
    {
    }
    platform::ui::View body(platform::ui::BodyContext& context) const override { return make_(context); }
    std::string name() const override { return name_; }

private:
    std::string name_;
    Make make_;
};
} // namespace detail

// A control that takes what it needs from the environment where it stands (the page's store, the
// presentation it sits in) when its body runs. Each call site is a component type of its own, so
// the control keeps its identity, and its state, while its node keeps its kind.
template <typename Make> platform::ui::View environmentReadingView(std::string name, Make make)
{
    return platform::ui::makeView<detail::EnvironmentReadingView<Make>>(std::move(name), std::move(make));
}

} // namespace vitrane::ui
