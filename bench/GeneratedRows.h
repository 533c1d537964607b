#pragma once

// The generated landing page's rows described directly with the UI runtime's primitives: a header
// of four texts, then rows of four picture cards (a picture of the example package's, a title, a
// text and a bar), in one column.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace vitrane::bench {

// `assets`: the folder of the card pictures (the example package's "assets").
inline platform::ui::View generatedRowsView(int rows, const std::filesystem::path& assets)
{
    using namespace platform::ui;
    const char* const pictures[] = {"card-ocean.png", "card-forest.png", "card-ember.png", "card-violet.png"};
    std::vector<View> children;
    for (const char* header : {"gen.title", "gen.subtitle", "gen.note", "gen.credit"})
        children.push_back(Text(std::string("Text for ") + header));
    for (int row = 0; row < rows; ++row) {
        std::vector<View> cards;
        for (int card = 0; card < 4; ++card) {
            const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
            cards.push_back(VStack(HorizontalAlignment::center, 4,
                {View(Image::file((assets / pictures[card]).string()).resizable()).frame(64, 40),
                    View(Text("Text for " + key + ".title")).font(Font::system(13)),
                    View(Text("Text for " + key + ".text")).font(Font::system(11)),
                    View(Color::rgba8(0xF2, 0xA6, 0x5A)).frame(std::nullopt, 4)}));
        }
        children.push_back(HStack(VerticalAlignment::center, 12, cards));
    }
    return VStack(HorizontalAlignment::center, 6, children);
}

} // namespace vitrane::bench
