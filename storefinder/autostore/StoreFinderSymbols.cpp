#include "storefinder/autostore/StoreFinderSymbols.h"

#include <string>
#include <vector>

#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/SymbolCatalogue.h"

namespace vendrel::autostore {
namespace {

// On the runtime's 24-point grid, drawn in black so that they take their text's colour.
std::string document(const std::string& content)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>" + content + "</svg>";
}

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

void installStoreFinderSymbols()
{
    platform::ui::installSymbolCatalogue();
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    const std::string stroke = "fill='none' stroke='#000' stroke-width='1.8' stroke-linecap='round' "
                               "stroke-linejoin='round'";
    // A shop front: an awning of three scallops over a building with a door.
    platform::ui::ImageLoader::registerSymbol("storefront",
        bytes(document("<path " + stroke
            + " d='M3 9.5L4.5 4h15L21 9.5a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0zM4.5 12v8h15v-8'/>"
              "<rect x='10' y='14.5' width='4' height='5.5' fill='#000'/>")));
    // Two arrows, up on the left and down on the right: swap places.
    platform::ui::ImageLoader::registerSymbol("arrow.up.arrow.down",
        bytes(document("<path " + stroke + " d='M8 20V4M3.5 8.5L8 4l4.5 4.5M16 4v16M11.5 15.5L16 20l4.5-4.5'/>")));
}

} // namespace vendrel::autostore
