#pragma once

#include <string>

#include "platform/ui/description/CustomLayout.h"

namespace vitrane::ui {

// A vertical grid of `columns` equal columns whose rows are each centred horizontally, so that an
// incomplete last row sits in the middle. Every subview is measured at the column width; a row is
// centred by the width of its first item. A first item wider than the proposal (with its trailing
// spacing) starts a row of its own, one row spacing below the top. With fewer than one column the
// grid is empty and places nothing.
class HorizontallyCenteredVerticalGridLayout final : public platform::ui::Layout {
public:
    HorizontallyCenteredVerticalGridLayout(int columns, double columnSpacing, double rowSpacing);

    platform::ui::Size sizeThatFits(
        const platform::ui::ProposedSize& proposal, const platform::ui::LayoutSubviews& subviews) const override;
    void placeSubviews(const platform::ui::Rect& bounds, const platform::ui::ProposedSize& proposal,
        const platform::ui::LayoutSubviews& subviews) const override;
    std::string description() const override;

    int columns;
    double columnSpacing;
    double rowSpacing;

private:
    std::vector<platform::ui::Size> measure(double width, const platform::ui::LayoutSubviews& subviews) const;
    double trailingSpacing(std::size_t index) const;
};

} // namespace vitrane::ui
