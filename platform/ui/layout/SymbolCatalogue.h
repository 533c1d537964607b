#pragma once

#include <string>
#include <vector>

namespace platform::ui {

// The symbols views draw by name (Image::symbol): simple glyphs on a 24-point grid drawn for this
// program, in black so that they take the colour of their text. Shapes come plain (an outline)
// and as ".fill" (solid, with their marks cut out); marks also come framed (".circle",
// ".square", each with ".fill"). "exclamationmark.triangle.fill" keeps colours of its own
// (yellow and black) for views that draw it as it is. Any other name draws a neutral glyph: a
// dashed square.

// Registers every symbol of the catalogue and the neutral glyph with the image loader. Main
// thread; installing again changes nothing.
void installSymbolCatalogue();

// The SVG document of a symbol of the catalogue; empty for a name it does not hold.
std::string symbolDocument(const std::string& name);

// Every name the catalogue holds, sorted.
std::vector<std::string> symbolCatalogueNames();

} // namespace platform::ui
