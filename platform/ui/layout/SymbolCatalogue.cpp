#include "platform/ui/layout/SymbolCatalogue.h"

#include <map>

#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::ui {

namespace {

// Every glyph is drawn on a 24 x 24 grid with lines 2 units wide and round ends.
std::string document(const std::string& content)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>" + content + "</svg>";
}

std::string lines(const std::string& content, double width = 2)
{
    return "<g fill='none' stroke='#000' stroke-width='" + std::to_string(width)
        + "' stroke-linecap='round' stroke-linejoin='round'>" + content + "</g>";
}

std::string solid(const std::string& content)
{
    return "<g fill='#000' stroke='#000' stroke-width='2' stroke-linejoin='round'>" + content + "</g>";
}

std::string dot(double x, double y, double r = 1.5)
{
    return "<circle cx='" + std::to_string(x) + "' cy='" + std::to_string(y) + "' r='" + std::to_string(r)
        + "' fill='#000' stroke='none'/>";
}

std::string path(const std::string& d)
{
    return "<path d='" + d + "'/>";
}

// A shape filled solid, with `cut` (drawn in black) taken out of it.
std::string cutOut(const std::string& shape, const std::string& cut)
{
    return "<mask id='cut'><rect width='24' height='24' fill='#fff'/>" + cut + "</mask><g mask='url(#cut)'>"
        + solid(shape) + "</g>";
}

// A mark drawn smaller, to sit inside a frame.
std::string framed(const std::string& mark)
{
    return "<g transform='translate(12 12) scale(0.62) translate(-12 -12)'>" + mark + "</g>";
}

// Marks: lines (and dots) that stand alone or inside a circle or a square.
struct Mark {
    const char* name;
    std::string content; // drawn with lines()
};

const std::vector<Mark>& marks()
{
    static const std::vector<Mark> table = {
        {"checkmark", path("M4.5 12.5l5 5L19.5 6.5")},
        {"xmark", path("M5.5 5.5l13 13M18.5 5.5l-13 13")},
        {"plus", path("M12 4v16M4 12h16")},
        {"minus", path("M4 12h16")},
        {"chevron.left", path("M15.5 4l-8 8 8 8")},
        {"chevron.right", path("M8.5 4l8 8-8 8")},
        {"chevron.up", path("M4 15.5l8-8 8 8")},
        {"chevron.down", path("M4 8.5l8 8 8-8")},
        {"arrow.right", path("M4 12h16M13 5l7 7-7 7")},
        {"arrow.forward", path("M4 12h16M13 5l7 7-7 7")},
        {"arrow.left", path("M20 12H4M11 5l-7 7 7 7")},
        {"arrow.backward", path("M20 12H4M11 5l-7 7 7 7")},
        {"arrow.up", path("M12 20V4M5 11l7-7 7 7")},
        {"arrow.down", path("M12 4v16M5 13l7 7 7-7")},
        {"info", path("M12 10v10") + dot(12, 5, 1.8)},
        {"questionmark", path("M7.5 8.5a4.5 4.5 0 1 1 6.2 4.2c-1.1.5-1.7 1.3-1.7 2.4V16") + dot(12, 20.5, 1.6)},
        {"exclamationmark", path("M12 3.5v12") + dot(12, 20.5, 1.6)},
        {"play", "<path d='M8 5v14l11-7z' fill='#000'/>"},
        {"ellipsis", dot(5, 12, 2) + dot(12, 12, 2) + dot(19, 12, 2)},
    };
    return table;
}

// Shapes: an outline, and a solid ".fill" with its inner lines cut out. `always` is drawn as lines
// in both (a handle, a stand).
struct ShapeGlyph {
    const char* name;
    std::string silhouette;
    std::string inner = {};
    std::string always = {};
};

const std::vector<ShapeGlyph>& shapes()
{
    static const std::vector<ShapeGlyph> table = {
        {"circle", "<circle cx='12' cy='12' r='10'/>"},
        {"square", "<rect x='2.5' y='2.5' width='19' height='19' rx='4'/>"},
        {"triangle", path("M12 3l10 17.5H2z")},
        {"heart", path("M12 20.5C5 15.5 2.5 12 2.5 8.5A4.8 4.8 0 0 1 12 6a4.8 4.8 0 0 1 9.5 2.5c0 3.5-2.5 7-9.5 12z")},
        {"star",
            "<polygon points='12,2.5 14.9,8.6 21.5,9.4 16.6,13.9 17.9,20.5 12,17.2 6.1,20.5 7.4,13.9 2.5,9.4 "
            "9.1,8.6'/>"},
        {"play", path("M7 4.5v15l12.5-7.5z")},
        {"pause",
            "<rect x='5.5' y='4.5' width='4' height='15' rx='1'/><rect x='14.5' y='4.5' width='4' height='15' "
            "rx='1'/>"},
        {"stop", "<rect x='5' y='5' width='14' height='14' rx='2'/>"},
        {"house", path("M3 11L12 3l9 8v10h-6v-6H9v6H3z")},
        {"person", "<circle cx='12' cy='7.5' r='4'/>" + path("M4 21c0-4.5 3.5-7.5 8-7.5s8 3 8 7.5z")},
        {"bell", path("M6 16v-5a6 6 0 0 1 12 0v5l2 2H4z") + path("M10 20.5a2 2 0 0 0 4 0z")},
        {"location", path("M20.5 3.5L3.5 11l7.5 2 2 7.5z")},
        {"camera", path("M3 8a2 2 0 0 1 2-2h2.5l2-2.5h5l2 2.5H19a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"),
            "<circle cx='12' cy='12.5' r='3.5'/>"},
        {"film", "<rect x='3' y='3' width='18' height='18' rx='2'/>",
            path("M7 3v18M17 3v18M3 8h4M3 12h4M3 16h4M17 8h4M17 12h4M17 16h4")},
        {"photo", "<rect x='2.5' y='4.5' width='19' height='15' rx='2'/>",
            path("M2.5 17l5-5 4 4 3-3 7 7") + "<circle cx='16' cy='9' r='1.8'/>"},
        {"globe", "<circle cx='12' cy='12' r='10'/>",
            "<ellipse cx='12' cy='12' rx='4.5' ry='10'/>" + path("M2 12h20M3.5 7h17M3.5 17h17")},
        {"mic", "<rect x='9' y='2.5' width='6' height='11' rx='3'/>", {}, path("M6 11a6 6 0 0 0 12 0M12 17v4M9 21h6")},
        {"folder",
            path("M3 6a1.5 1.5 0 0 1 1.5-1.5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 8.5v10a1.5 1.5 0 0 1-1.5 "
                 "1.5h-15A1.5 1.5 0 0 1 3 18.5z")},
        {"bag", path("M5 8h14l-1 13H6z"), {}, path("M9 8V6a3 3 0 0 1 6 0v2")},
        {"exclamationmark.triangle", path("M12 3l10 17.5H2z"), path("M12 9v5") + dot(12, 17, 1.3)},
    };
    return table;
}

// Glyphs made of lines alone.
const std::vector<Mark>& drawings()
{
    static const std::vector<Mark> table = {
        {"magnifyingglass", "<circle cx='10.5' cy='10.5' r='6.5'/>" + path("M15.5 15.5L21 21")},
        {"list.bullet", path("M9 6h11M9 12h11M9 18h11") + dot(4.5, 6) + dot(4.5, 12) + dot(4.5, 18)},
        {"line.3.horizontal", path("M4 6h16M4 12h16M4 18h16")},
        {"music.note",
            path("M9 18V5l10-2v13") + "<circle cx='6.5' cy='18' r='2.5'/><circle cx='16.5' cy='16' r='2.5'/>"},
        {"square.and.arrow.up", path("M8 9H6v11h12V9h-2M12 3v11M8 7l4-4 4 4")},
        {"square.and.arrow.down", path("M8 9H6v11h12V9h-2M12 3v11M8 10l4 4 4-4")},
        {"arrow.clockwise", path("M19 12a7 7 0 1 1-2.1-5M19 3.5V8h-4.5")},
        // A tablet held landscape: its body and the button on the right.
        {"tavisk.landscape", "<rect x='1.5' y='5' width='21' height='14' rx='2.5'/>" + dot(19, 12, 1.2)},
        {"cart",
            path("M2.5 4h3l2.5 11h11l2-8H6.5")
                + "<circle cx='9' cy='19.5' r='1.5'/><circle cx='18' cy='19.5' "
                  "r='1.5'/>"},
    };
    return table;
}

std::string battery(double level, bool bolt)
{
    std::string body = lines("<rect x='2' y='7' width='18' height='10' rx='2.5'/>")
        + "<rect x='21' y='10' width='1.5' height='4' rx='0.75' fill='#000'/>";
    std::string charge;
    if (level > 0) {
        charge = "<rect x='4' y='9' width='" + std::to_string(14 * level) + "' height='6' rx='1' fill='#000'/>";
    }
    if (bolt) {
        const std::string shape = "<polygon points='12.5,7.5 8,12.5 11,12.5 10,16.5 14.5,11.5 11.5,11.5'/>";
        charge = "<mask id='bolt'><rect width='24' height='24' fill='#fff'/><g fill='#000' stroke='#000' "
                 "stroke-width='2.5' stroke-linejoin='round'>"
            + shape + "</g></mask><g mask='url(#bolt)'>" + charge + "</g><g fill='#000'>" + shape + "</g>";
    }
    return document(body + charge);
}

std::map<std::string, std::string> makeCatalogue()
{
    std::map<std::string, std::string> catalogue;
    const std::string circle = "<circle cx='12' cy='12' r='10'/>";
    const std::string square = "<rect x='2.5' y='2.5' width='19' height='19' rx='4'/>";
    for (const auto& mark : marks()) {
        const std::string name = mark.name;
        catalogue[name] = document(lines(mark.content));
        catalogue[name + ".circle"] = document(lines(circle) + framed(lines(mark.content, 2 / 0.62)));
        catalogue[name + ".circle.fill"] = document(cutOut(circle, framed(lines(mark.content, 2 / 0.62))));
        catalogue[name + ".square"] = document(lines(square) + framed(lines(mark.content, 2 / 0.62)));
        catalogue[name + ".square.fill"] = document(cutOut(square, framed(lines(mark.content, 2 / 0.62))));
    }
    for (const auto& shape : shapes()) {
        const std::string name = shape.name;
        catalogue[name] = document(lines(shape.silhouette + shape.inner + shape.always));
        catalogue[name + ".fill"] = document(cutOut(shape.silhouette, lines(shape.inner)) + lines(shape.always));
    }
    for (const auto& drawing : drawings()) {
        catalogue[drawing.name] = document(lines(drawing.content));
        // The search glyph also comes cut out of a solid circle (the search buttons' symbol).
        if (std::string(drawing.name) == "magnifyingglass")
            catalogue[std::string(drawing.name) + ".circle.fill"]
                = document(cutOut(circle, framed(lines(drawing.content, 2 / 0.62))));
    }
    // A folder with a question mark: the folder solid, the mark cut out of it, a little lower.
    for (const auto& shape : shapes()) {
        if (std::string(shape.name) == "folder") {
            const std::string question = "<g transform='translate(12 14) scale(0.5) translate(-12 -12)'>"
                + lines(path("M7.5 8.5a4.5 4.5 0 1 1 6.2 4.2c-1.1.5-1.7 1.3-1.7 2.4V16") + dot(12, 20.5, 1.6), 4)
                + "</g>";
            catalogue["questionmark.folder.fill"] = document(cutOut(shape.silhouette, question));
        }
    }
    // The warning sign keeps its colours: a yellow triangle, its mark in black with a gap around it.
    const std::string mark = path("M12 9v5") + dot(12, 17, 1.3);
    catalogue["exclamationmark.triangle.fill"]
        = document("<mask id='gap'><rect width='24' height='24' fill='#fff'/>" + lines(mark, 4)
            + "</mask><g mask='url(#gap)' fill='#ffcc00' stroke='#ffcc00' stroke-width='2' stroke-linejoin='round'>"
            + path("M12 3l10 17.5H2z") + "</g>" + lines(mark));
    const struct {
        const char* name;
        double level;
    } batteries[]
        = {{"battery.0", 0}, {"battery.25", 0.25}, {"battery.50", 0.5}, {"battery.75", 0.75}, {"battery.100", 1}};
    for (const auto& b : batteries) {
        catalogue[b.name] = battery(b.level, false);
    }
    catalogue["battery.100.bolt"] = battery(1, true);
    // A gear: a ring of eight teeth around a hole; ".fill" is the same solid wheel.
    std::string teeth;
    for (int i = 0; i < 8; ++i) {
        teeth += "<rect x='10' y='1.5' width='4' height='5' rx='1' transform='rotate(" + std::to_string(i * 45)
            + " 12 12)'/>";
    }
    const std::string wheel = "<circle cx='12' cy='12' r='7.5'/>" + teeth;
    const std::string hole = "<circle cx='12' cy='12' r='3'/>";
    catalogue["gear"] = document("<mask id='hole'><rect width='24' height='24' fill='#fff'/><g fill='#000'>" + hole
        + "</g></mask><g mask='url(#hole)' fill='#000'>" + wheel + "</g>");
    catalogue["gear.fill"] = catalogue["gear"];
    // A closed book standing up, its spine on the left and a letter cut out of its cover.
    const std::string book = path("M5 2.5h12.5a1.5 1.5 0 0 1 1.5 1.5v16a1.5 1.5 0 0 1-1.5 1.5H5z");
    const std::string letter = lines(path("M9 15.5l3-8 3 8M10.1 12.8h3.8"), 1.6);
    catalogue["character.book.closed"] = document(lines(book) + lines(path("M8 2.5v19")) + letter);
    catalogue["character.book.closed.fill"] = document(cutOut(book, letter + lines(path("M7.5 3v18"), 1.2)));
    return catalogue;
}

const std::map<std::string, std::string>& catalogue()
{
    static const std::map<std::string, std::string> table = makeCatalogue();
    return table;
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

void installSymbolCatalogue()
{
    requireMainThread("the symbol catalogue");
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const auto& [name, svg] : catalogue()) {
        ImageLoader::registerSymbol(name, bytesOf(svg));
    }
    ImageLoader::setFallbackSymbol(bytesOf(
        document(lines("<rect x='3.5' y='3.5' width='17' height='17' rx='4' stroke-dasharray='3 2.6'/>", 1.6))));
}

std::string symbolDocument(const std::string& name)
{
    const auto found = catalogue().find(name);
    return found == catalogue().end() ? std::string() : found->second;
}

std::vector<std::string> symbolCatalogueNames()
{
    std::vector<std::string> names;
    names.reserve(catalogue().size());
    for (const auto& entry : catalogue()) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace platform::ui
