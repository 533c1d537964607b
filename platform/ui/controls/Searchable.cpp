#include "platform/ui/controls/Searchable.h"

#include "platform/ui/controls/TextField.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace platform::ui {

View searchable(const View& content, Binding<std::string> text, std::string prompt)
{
    View field = HStack(VerticalAlignment::center, 6,
        {Image::symbol("magnifyingglass").foregroundColor(Color::secondaryLabel()).accessibilityHidden(true),
            View(TextField(prompt.empty() ? "Search" : std::move(prompt), std::move(text)))
                .accessibilityIdentifier("searchField")
                .id("searchField")});
    return VStack(HorizontalAlignment::leading, 0,
        {field.padding(EdgeInsets{8, 10, 8, 10}), Divider(),
            content.frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity})});
}

} // namespace platform::ui
