#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// One tab of a tab container: the page it shows and the item that stands for it in the tab bar.
struct TabPage {
    View content;
    View item;
};

// Pages with a bar of tab items along the bottom. A tap on an item shows its page; the container
// keeps which tab is selected (the first at first) and tells nobody. Only the selected page is
// built and on show: the others are let go, with their state, until they are chosen again.
// Without tabs it is an empty container. Gestures inside an item (a simultaneous tap) run as
// well as the choice.
class TabView : public View {
public:
    // Where the bar of tab items lies.
    enum class BarEdge : std::uint8_t { bottom, top };

    explicit TabView(std::vector<TabPage> tabs);
    // The selection is the caller's: the index of the tab shown (outside the tabs: the nearest
    // one); a tap on an item writes its index into the binding.
    TabView(Binding<int> selection, std::vector<TabPage> tabs, BarEdge edge = BarEdge::bottom);
};

// Pages side by side, each as large as the container, shown one at a time and bound to the index
// of the page in view. A horizontal drag ends on the next or previous page and writes its index;
// a new index from elsewhere brings that page into view at once. An index outside the pages shows
// the nearest page. Without pages it is an empty container.
class PagedView : public View {
public:
    PagedView(Binding<int> selection, std::vector<View> pages);
};

} // namespace platform::ui
