#include "platform/ui/controls/NavigationStack.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/NavigationViewStyle.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

constexpr double barHeight = 44;
// In two columns, how wide the column of the root page is.
constexpr double sidebarWidth = 320;

View toolbarItems(const NavigationBarItems& bar, ToolbarItem::Placement placement)
{
    std::vector<View> views;
    for (const auto& item : bar.items) {
        if (item.placement == placement) {
            views.push_back(item.content);
        }
    }
    return views.empty() ? View() : View(HStack(VerticalAlignment::center, 12, views));
}

View navigationBar(const NavigationBarItems& bar, bool canGoBack, const std::function<void()>& back, bool largeTitle)
{
    std::string title = bar.title.value_or("");
    std::vector<View> leading;
    if (canGoBack && !bar.backButtonHidden.value_or(false)) {
        leading.push_back(buttonStyle(Button(Text("‹ Back"), back), ButtonStyle::borderless())
                              .accessibilityLabel("Back")
                              .id("navigationBack"));
    }
    leading.push_back(toolbarItems(bar, ToolbarItem::Placement::leading));
    View principal = toolbarItems(bar, ToolbarItem::Placement::principal);
    View middle = bar.items.end()
            != std::find_if(bar.items.begin(), bar.items.end(),
                [](const ToolbarItem& i) { return i.placement == ToolbarItem::Placement::principal; })
        ? principal
        : (largeTitle ? View()
                      : View(Text(title)
                                 .font(Font::headline())
                                 .lineLimit(1)
                                 .accessibilityRole(AccessibilityRole::heading)
                                 .id("navigationTitle")));
    // The title stays in the middle whatever stands on either side.
    View row = ZStack({HStack(VerticalAlignment::center, 12,
                           {HStack(VerticalAlignment::center, 12, leading), Spacer(),
                               toolbarItems(bar, ToolbarItem::Placement::trailing)}),
        middle});
    std::vector<View> parts{row.padding(EdgeInsets{0, 16, 0, 16}).frame(std::nullopt, barHeight)};
    if (largeTitle) {
        parts.push_back(Text(title)
                            .font(Font::largeTitle().bold())
                            .lineLimit(1)
                            .accessibilityRole(AccessibilityRole::heading)
                            .id("navigationTitle")
                            .padding(EdgeInsets{0, 16, 8, 16})
                            .frame(FrameBounds{.maxWidth = infinity}, Alignment::leading()));
    }
    parts.push_back(Divider());
    return VStack(HorizontalAlignment::leading, 0, parts)
        .background(View(Color::secondarySystemBackground()))
        .accessibilityAddTraits("isHeader");
}

struct StackBody : Component {
    NavigationStack::Path path;
    View root;

    StackBody(NavigationStack::Path p, View r)
        : path(std::move(p))
        , root(std::move(r))
    {
    }

    View body(BodyContext& context) const override
    {
        if (path.changes) {
            context.dependOn(path.changes);
        }
        auto bars = context.state<std::vector<NavigationBarItems>>({});
        std::size_t count = path.count ? path.count() : 0;
        auto truncate = path.truncate;
        auto append = path.append;
        // In two columns the root page stays in a column of its own beside the pushed pages.
        const bool twoColumns = context.environment<NavigationViewStyleKey>() == NavigationViewStyle::doubleColumn;
        auto back = [truncate, count] {
            if (count > 0) {
                withAnimation([&] { truncate(count - 1); });
            }
        };

        std::vector<std::pair<ViewId, View>> pages;
        for (std::size_t depth = 0; depth <= count; ++depth) {
            View page = depth == 0 ? root : path.page(depth - 1);
            NavigationStackAccess access;
            access.push = append;
            if (twoColumns && depth == 0) {
                // A link in the root column shows its page in place of what the other shows.
                access.push = [truncate, append](const ErasedValue& value) {
                    truncate(0);
                    append(value);
                };
            }
            access.pop = [truncate, depth] {
                if (depth > 0) {
                    truncate(depth - 1);
                }
            };
            access.popTo = truncate;
            access.depth = depth;
            access.inStack = true;
            bool top = depth == count || (twoColumns && depth == 0);
            page = page.environment<NavigationStackKey>(access)
                       .onPreferenceChange<NavigationBarKey>([bars, depth](const NavigationBarItems& items) {
                           bars.update([&](std::vector<NavigationBarItems>& all) {
                               if (all.size() <= depth) {
                                   all.resize(depth + 1);
                               }
                               all[depth] = items;
                           });
                       })
                       .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity}, Alignment::top())
                       // Pages under the top keep their state, unseen and untouched.
                       .opacity(top ? 1 : 0)
                       .allowsHitTesting(top);
            if (depth > 0) {
                page = page.environment<IsPresentedKey>(true)
                           .environment<DismissKey>(DismissAction{[truncate, depth] { truncate(depth - 1); }})
                           .transition(Transition::move(Edge::trailing));
            }
            std::string identity = depth == 0 ? "root" : std::to_string(depth) + ":" + path.identity(depth - 1);
            pages.emplace_back(identity, page);
        }

        // A column: the bar of the page at `depth` (going back when `canGoBack`) above `content`.
        const auto column = [&bars, &back](std::size_t depth, bool canGoBack, View content) {
            NavigationBarItems bar = depth < bars->size() ? (*bars)[depth] : NavigationBarItems{};
            TitleDisplayMode mode = bar.displayMode.value_or(TitleDisplayMode::automatic);
            bool large = mode == TitleDisplayMode::large || (mode == TitleDisplayMode::automatic && depth == 0);
            std::vector<View> parts;
            if (!bar.hidden.value_or(false)) {
                parts.push_back(navigationBar(bar, canGoBack, back, large && bar.title && !bar.title->empty()));
            }
            parts.push_back(std::move(content));
            return View(VStack(HorizontalAlignment::center, 0, parts));
        };
        if (!twoColumns) {
            return column(count, count > 0, ZStack({ForEach(std::move(pages))}).clipped());
        }
        auto rootPage = std::move(pages.front());
        pages.erase(pages.begin());
        View sidebar
            = column(0, false, ZStack({ForEach(std::vector{std::move(rootPage)})}).clipped())
                  .frame(FrameBounds{.minWidth = sidebarWidth, .maxWidth = sidebarWidth, .maxHeight = infinity},
                      Alignment::top())
                  .id("navigationSidebar");
        // Nothing pushed yet: the other column waits empty.
        View detail = count == 0 ? View(Color::systemBackground())
                                 : column(count, count > 1, ZStack({ForEach(std::move(pages))}).clipped());
        detail = detail.frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity}, Alignment::top())
                     .id("navigationDetail");
        return HStack(VerticalAlignment::top, 0, {sidebar, Divider(), detail});
    }
    std::string name() const override { return "NavigationStack"; }
};

struct LinkBody : Component {
    View label;
    ErasedValue value;
    LinkBody(View l, ErasedValue v)
        : label(std::move(l))
        , value(std::move(v))
    {
    }
    View body(BodyContext& context) const override
    {
        NavigationStackAccess stack = context.environment<NavigationStackKey>();
        auto pushed = value;
        return buttonStyle(Button(label,
                               [stack, pushed] {
                                   if (stack.push) {
                                       withAnimation([&] { stack.push(pushed); });
                                   }
                               }),
            ButtonStyle::plain());
    }
    std::string name() const override { return "NavigationLink"; }
    std::string arguments() const override { return value.description(); }
};

} // namespace

NavigationStack::NavigationStack(Path path, View root)
    : View(makeView<StackBody>(std::move(path), std::move(root)))
{
}

NavigationLink::NavigationLink(View label, ErasedValue value)
    : View(makeView<LinkBody>(std::move(label), std::move(value)))
{
}

} // namespace platform::ui
