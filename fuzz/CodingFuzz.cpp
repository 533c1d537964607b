// Records read through the coding mechanism: whatever decodes must encode,
// decode again to an equal record, and encode again to the same text.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace foundation::coding;

enum class Shade { light, dark, unnamed };
constexpr auto rawValues(Shade)
{
    return foundation::rawValueTable<Shade>(
        {{Shade::light, "Light"}, {Shade::dark, "Dark Mode"}, {Shade::unnamed, ""}});
}

enum class Axis { horizontal, vertical };
constexpr auto rawValues(Axis)
{
    return foundation::integerRawValueTable<Axis>({{Axis::horizontal, 0}, {Axis::vertical, 1}});
}

enum class Fit { both, horizontal };
constexpr auto oneOfKeys(Fit)
{
    return foundation::rawValueTable<Fit>({{Fit::both, "both"}, {Fit::horizontal, "horizontal"}});
}

struct Launch {
    static constexpr std::string_view oneOfKey = "launchPage";
    std::string page;
    bool operator==(const Launch&) const = default;
    static const RecordCoding<Launch>& coding();
};

struct Ready {
    static constexpr std::string_view oneOfKey = "ready";
    std::int64_t count = 0;
    bool operator==(const Ready&) const = default;
    static const RecordCoding<Ready>& coding();
};

// Every kind of member and rule the mechanism offers, in a tree.
struct Node {
    std::string identifier = "node";
    double opacity = 1;
    float scale = 1;
    std::int64_t big = 0;
    std::uint8_t small = 0;
    int count = 0;
    bool visible = true;
    Shade shade = Shade::light;
    Axis axis = Axis::vertical;
    std::optional<Fit> fit;
    std::optional<std::string> note;
    std::vector<double> values;
    std::set<std::string> tags;
    std::map<std::string, double> weights;
    std::map<int, std::string> byNumber;
    std::map<Shade, int> byShade;
    std::variant<Launch, Ready> action;
    std::string payload;
    std::chrono::system_clock::time_point date;
    std::optional<std::chrono::system_clock::time_point> expiry;
    boost::json::value raw;
    std::vector<std::shared_ptr<Node>> children;

    // Dates are left out: a strategy may keep less than the clock holds
    // (whole seconds), so they are checked through the written text.
    bool operator==(const Node& other) const
    {
        if (children.size() != other.children.size())
            return false;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!children[i] != !other.children[i] || (children[i] && !(*children[i] == *other.children[i])))
                return false;
        }
        return identifier == other.identifier && opacity == other.opacity && scale == other.scale && big == other.big
            && small == other.small && count == other.count && visible == other.visible && shade == other.shade
            && axis == other.axis && fit == other.fit && note == other.note && values == other.values
            && tags == other.tags && weights == other.weights && byNumber == other.byNumber && byShade == other.byShade
            && action == other.action && payload == other.payload && fuzz::sameJSON(raw, other.raw);
    }
    static const RecordCoding<Node>& coding();
};

const RecordCoding<Launch>& Launch::coding()
{
    static const RecordCoding<Launch> table(required("page", &Launch::page));
    return table;
}

const RecordCoding<Ready>& Ready::coding()
{
    static const RecordCoding<Ready> table(lenient("count", &Ready::count));
    return table;
}

const RecordCoding<Node>& Node::coding()
{
    static const RecordCoding<Node> table(required("identifier", &Node::identifier), lenient("opacity", &Node::opacity),
        sparse("scale", &Node::scale), lenient("big", &Node::big), sparse("small", &Node::small),
        lenient("count", &Node::count), sparse("visible", &Node::visible), lenient("shade", &Node::shade),
        sparse("axis", &Node::axis), sparse("fit", &Node::fit), optional("note", &Node::note),
        lenient("values", &Node::values), sparse("tags", &Node::tags), lenient("weights", &Node::weights),
        sparse("byNumber", &Node::byNumber), sparse("byShade", &Node::byShade), lenient("action", &Node::action),
        lenient<Base64>("payload", &Node::payload).ifNotEmpty(), lenient("date", &Node::date),
        optional("expiry", &Node::expiry), sparse("raw", &Node::raw),
        lenient("children", &Node::children).ifNotEmpty());
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how dates are written; the rest is the text.
    static constexpr DateStrategy strategies[] = {DateStrategy::iso8601, DateStrategy::iso8601WithFractionalSeconds,
        DateStrategy::secondsSinceReferenceDate, DateStrategy::secondsSince1970, DateStrategy::millisecondsSince1970};
    const auto dates = strategies[data[0] % std::size(strategies)];
    const auto text = fuzz::text(data + 1, size - 1);

    const auto node = fuzz::checkRoundTrip<Node>(text, dates);
    if (!node)
        return 0;
    const auto pretty = encode(*node, {.dates = dates, .prettyPrinted = true, .sortedKeys = true});
    fuzz::check(pretty.isSuccess() && decode<Node>(pretty.value(), {.dates = dates}).isSuccess(),
        "pretty, sorted text decodes");
    return 0;
}
