#include "platform/ui/controls/TabView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/ScrollViewReader.h"

namespace platform::ui {

namespace {

int clampedTabIndex(int index, std::size_t count)
{
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}

struct TabViewBody : Component {
    std::optional<Binding<int>> bound;
    std::vector<TabPage> tabs;
    TabView::BarEdge edge = TabView::BarEdge::bottom;

    TabViewBody(std::optional<Binding<int>> b, std::vector<TabPage> t, TabView::BarEdge e)
        : bound(std::move(b))
        , tabs(std::move(t))
        , edge(e)
    {
    }

    View body(BodyContext& context) const override
    {
        auto own = context.state<int>(0);
        if (bound && bound->changes()) {
            context.dependOn(bound->changes());
        }
        if (tabs.empty()) {
            return EmptyView();
        }
        const int selected = clampedTabIndex(bound ? bound->get() : *own, tabs.size());
        const Color accent = tintOf(context);
        std::vector<View> items;
        items.reserve(tabs.size());
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            const int index = static_cast<int>(i);
            View item = tabs[i]
                            .item.frame(FrameBounds{.maxWidth = infinity})
                            .padding(EdgeInsets{6, 0, 6, 0})
                            .foregroundColor(index == selected ? accent : Color::gray(0.55))
                            .contentShape(Shape::rectangle())
                            .accessibilityRole(AccessibilityRole::button);
            if (index == selected) {
                item = item.accessibilityAddTraits("isSelected");
            }
            items.push_back(item.onTapGesture([own, binding = bound, index] {
                if (binding) {
                    binding->set(index);
                } else {
                    own.set(index);
                }
            }));
        }
        // The page's id changes with the selection, so a page chosen again starts afresh.
        View page = ForEach({{ViewId(selected), tabs[static_cast<std::size_t>(selected)].content}});
        View bar = HStack(VerticalAlignment::center, 0, std::move(items))
                       .background(Color::adaptive(Color::gray(0.97), Color::gray(0.12)));
        View pageArea = VStack(HorizontalAlignment::center, 0, {page})
                            .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity});
        if (edge == TabView::BarEdge::top) {
            return VStack(HorizontalAlignment::center, 0, {bar, Divider(), pageArea});
        }
        return VStack(HorizontalAlignment::center, 0, {pageArea, Divider(), bar});
    }
    std::string name() const override { return "TabView"; }
};

// Where a paged view's scroll view rests and where it was sent. Offsets that arrive while it is on
// its way to a page it was sent to are not the shopper's choice and do not move the selection.
struct PagedViewPosition {
    int shown = 0;
    std::optional<int> requested;
};

std::string pagedViewPageId(std::uintptr_t instance, int index)
{
    return "pagedView." + std::to_string(instance) + "." + std::to_string(index);
}

struct PagedViewBody : Component {
    Binding<int> selection;
    std::vector<View> pages;

    PagedViewBody(Binding<int> s, std::vector<View> p)
        : selection(std::move(s))
        , pages(std::move(p))
    {
    }

    View body(BodyContext& context) const override
    {
        if (selection.changes()) {
            context.dependOn(selection.changes());
        }
        const int current = pages.empty() ? 0 : clampedTabIndex(selection.get(), pages.size());
        // The scroll view starts on the first page; until it reaches the page the index names,
        // what it reports is not a choice.
        auto position = *context.state<std::shared_ptr<PagedViewPosition>>(std::make_shared<PagedViewPosition>(
            PagedViewPosition{0, current == 0 ? std::nullopt : std::optional<int>(current)}));
        if (pages.empty()) {
            return EmptyView();
        }
        // The ids of the pages name this container alone, so that two of them in one window
        // never scroll each other.
        const auto instance = reinterpret_cast<std::uintptr_t>(position.get());
        auto binding = selection;
        auto content = pages;
        return GeometryReader([binding, content, position, instance, current](const GeometryProxy& geometry) {
            const Size size = geometry.size;
            return ScrollViewReader([binding, content, position, instance, current, size](
                                        const ScrollViewProxy& proxy) {
                std::vector<std::pair<ViewId, View>> strip;
                strip.reserve(content.size());
                for (std::size_t i = 0; i < content.size(); ++i) {
                    strip.emplace_back(
                        pagedViewPageId(instance, static_cast<int>(i)), content[i].frame(size.width, size.height));
                }
                const auto sendTo = [proxy, position, instance](int page) {
                    position->requested = page;
                    proxy.scrollTo(pagedViewPageId(instance, page), UnitPoint::leading());
                };
                const auto bringIntoView = [sendTo, position](int page) {
                    if (page == position->shown) {
                        position->requested.reset();
                        return;
                    }
                    sendTo(page);
                };
                const int count = static_cast<int>(content.size());
                View scroll
                    = scrollTargetBehavior(ScrollView(HStack(VerticalAlignment::center, 0, {ForEach(std::move(strip))}),
                                               AxisSet::onlyHorizontal(), false),
                        ScrollTargetBehavior::paging());
                return scroll
                    .onScrollOffsetChange([binding, position, count, width = size.width](Point offset) {
                        if (width <= 0) {
                            return;
                        }
                        const double exact = offset.x / width;
                        const double page = std::round(exact);
                        if (std::abs(exact - page) > 1e-6) {
                            return; // between pages
                        }
                        position->shown = clampedTabIndex(static_cast<int>(page), static_cast<std::size_t>(count));
                        if (position->requested) {
                            if (*position->requested != position->shown) {
                                return;
                            }
                            position->requested.reset();
                        }
                        if (binding.get() != position->shown) {
                            binding.set(position->shown);
                        }
                    })
                    .onAppear([bringIntoView, current] { bringIntoView(current); })
                    .onChange<int>(current, [bringIntoView](const int&, const int& now) { bringIntoView(now); })
                    // A new width moves the page boundaries: the page in view is sent for again.
                    .onChange<double>(size.width, [sendTo, current](const double&, const double&) { sendTo(current); });
            });
        });
    }
    std::string name() const override { return "PagedView"; }
};

} // namespace

TabView::TabView(std::vector<TabPage> tabs)
    : View(makeView<TabViewBody>(std::nullopt, std::move(tabs), BarEdge::bottom))
{
}

TabView::TabView(Binding<int> selection, std::vector<TabPage> tabs, BarEdge edge)
    : View(makeView<TabViewBody>(std::optional<Binding<int>>(std::move(selection)), std::move(tabs), edge))
{
}

PagedView::PagedView(Binding<int> selection, std::vector<View> pages)
    : View(makeView<PagedViewBody>(std::move(selection), std::move(pages)))
{
}

} // namespace platform::ui
