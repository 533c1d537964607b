#include "storefinder/autostore/ContentUnavailableView.h"

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"

namespace vendrel::autostore {

using namespace platform::ui;

View ContentUnavailableView(const std::string& title, const std::string& symbolName)
{
    return VStack(HorizontalAlignment::center, 12,
        {
            View(Image::symbol(symbolName)).font(Font::system(48)).foregroundColor(Color::secondary()),
            Text(title).font(Font::title2().bold()),
        })
        .padding(16)
        .frame(FrameBounds{.maxWidth = infinity});
}

View ListSection(View header, std::vector<View> rows)
{
    std::vector<View> children;
    children.push_back(header.font(Font::subheadline())
                           .foregroundColor(Color::secondary())
                           .padding(EdgeInsets{8, 16, 6, 16})
                           .frame(FrameBounds{.maxWidth = infinity}, Alignment::leading()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        children.push_back(rows[i].frame(FrameBounds{.maxWidth = infinity}, Alignment::leading()));
        if (i + 1 < rows.size()) {
            children.push_back(Divider());
        }
    }
    return VStack(HorizontalAlignment::leading, 0, std::move(children));
}

} // namespace vendrel::autostore
