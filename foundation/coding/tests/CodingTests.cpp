#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <tsl/ordered_map.h>

#include "foundation/coding/Coding.h"

using namespace foundation::coding;
using foundation::rawValueTable;

namespace sample {

enum class Shade { light, dark, unnamed };
constexpr auto rawValues(Shade)
{
    return rawValueTable<Shade>({{Shade::light, "Light"}, {Shade::dark, "Dark Mode"}, {Shade::unnamed, ""}});
}

// Enough cases to be found through the compiled index; "Amber" twice (the first reads it), and
// raw values alike in length and in their first, middle and last bytes.
enum class Tone { amber, azure, ember, amberGlow, a, blank, amberAgain, ambar };
constexpr auto rawValues(Tone)
{
    return rawValueTable<Tone>(
        {{Tone::amber, "Amber"}, {Tone::azure, "Azure"}, {Tone::ember, "Ember"}, {Tone::amberGlow, "Amber Glow"},
            {Tone::a, "A"}, {Tone::blank, ""}, {Tone::amberAgain, "Amber"}, {Tone::ambar, "Ambar"}});
}

enum class Axis { horizontal, vertical };
constexpr auto rawValues(Axis)
{
    return foundation::integerRawValueTable<Axis>({{Axis::horizontal, 0}, {Axis::vertical, 1}});
}

enum class AxisOptions { both, horizontal, vertical };
constexpr auto oneOfKeys(AxisOptions)
{
    return rawValueTable<AxisOptions>(
        {{AxisOptions::both, "both"}, {AxisOptions::horizontal, "horizontal"}, {AxisOptions::vertical, "vertical"}});
}

// Strict components, lenient alpha.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
    static const RecordCoding<Color>& coding();
};

const RecordCoding<Color>& Color::coding()
{
    static const RecordCoding<Color> table(required("red", &Color::red), required("green", &Color::green),
        required("blue", &Color::blue), lenient("alpha", &Color::alpha));
    return table;
}

struct Item {
    std::string name;
    std::optional<std::string> note;
    Color color;
    Shade shade = Shade::light;
    int count = 1;
    std::vector<std::string> tags;
    bool operator==(const Item&) const = default;
    static const RecordCoding<Item>& coding();
};

const RecordCoding<Item>& Item::coding()
{
    static const RecordCoding<Item> table(required("name", &Item::name), optional("note", &Item::note),
        required("color", &Item::color), lenient("shade", &Item::shade), sparse("count", &Item::count),
        sparse("tags", &Item::tags));
    return table;
}

struct Order {
    std::string identifier;
    std::vector<Item> items;
    std::optional<std::chrono::system_clock::time_point> placed;
    bool operator==(const Order&) const = default;
    static const RecordCoding<Order>& coding();
};

const RecordCoding<Order>& Order::coding()
{
    static const RecordCoding<Order> table(required("identifier", &Order::identifier), required("items", &Order::items),
        optional("placed", &Order::placed));
    return table;
}

// A view-node-like record: everything lenient and sparse but the identity.
struct Node {
    std::string identifier = "node";
    std::string viewType = "stack";
    std::string name;
    double opacity = 1;
    bool isInteractable = true;
    Axis viewLayout = Axis::vertical;
    std::optional<AxisOptions> viewThatFitsAxis;
    std::vector<std::shared_ptr<Node>> views;
    std::map<std::string, std::string> tokens;
    bool operator==(const Node& other) const
    {
        if (views.size() != other.views.size())
            return false;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (!(*views[i] == *other.views[i]))
                return false;
        }
        return identifier == other.identifier && viewType == other.viewType && name == other.name
            && opacity == other.opacity && isInteractable == other.isInteractable && viewLayout == other.viewLayout
            && viewThatFitsAxis == other.viewThatFitsAxis && tokens == other.tokens;
    }
    static const RecordCoding<Node>& coding();
};

const RecordCoding<Node>& Node::coding()
{
    static const RecordCoding<Node> table(lenient("identifier", &Node::identifier),
        lenient("viewType", &Node::viewType), sparse("name", &Node::name), sparse("opacity", &Node::opacity),
        sparse("isInteractable", &Node::isInteractable), sparse("viewLayout", &Node::viewLayout),
        sparse("viewThatFitsAxis", &Node::viewThatFitsAxis), lenient("views", &Node::views).ifNotEmpty(),
        sparse("tokens", &Node::tokens));
    return table;
}

} // namespace sample

using namespace sample;

namespace {

template <typename T> T decoded(std::string_view text)
{
    auto result = decode<T>(text);
    EXPECT_TRUE(result.isSuccess()) << (result.isFailure() ? result.error().description() : "");
    return result.isSuccess() ? std::move(result).value() : T{};
}

template <typename T> CodingError decodeError(std::string_view text)
{
    auto result = decode<T>(text);
    EXPECT_TRUE(result.isFailure()) << text;
    return result.isFailure() ? result.error() : CodingError{};
}

template <typename T> std::string encoded(const T& value, EncodeOptions options = {})
{
    auto result = encode(value, options);
    EXPECT_TRUE(result.isSuccess()) << (result.isFailure() ? result.error().description() : "");
    return result.isSuccess() ? result.value() : std::string{};
}

} // namespace

TEST(RecordCoding, RoundTripsStrictOptionalLenientAndSparseFields)
{
    Order order;
    order.identifier = "A-1";
    order.placed = std::chrono::system_clock::time_point(std::chrono::seconds(1714571112));
    Item first;
    first.name = "Lamp";
    first.note = "fragile";
    first.color = {1, 0.5, 0, 0.25};
    first.shade = Shade::dark;
    first.count = 3;
    first.tags = {"a", "b"};
    Item second;
    second.name = "Shade";
    order.items = {first, second};

    const auto text = encoded(order);
    EXPECT_EQ(text,
        R"({"identifier":"A-1","items":[)"
        R"({"name":"Lamp","note":"fragile","color":{"red":1,"green":0.5,"blue":0,"alpha":0.25},"shade":"Dark Mode","count":3,"tags":["a","b"]},)"
        R"({"name":"Shade","color":{"red":0,"green":0,"blue":0,"alpha":1},"shade":"Light"}],)"
        R"("placed":"2024-05-01T13:45:12Z"})");
    EXPECT_EQ(decoded<Order>(text), order);
}

TEST(RecordCoding, StrictFailuresCarryTheKeyPath)
{
    struct Case {
        std::string json;
        CodingError::Kind kind;
        std::string path;
        std::string message;
    };
    const std::string goodItem = R"({"name":"x","color":{"red":0,"green":0,"blue":0}})";
    const Case cases[] = {
        {R"({"identifier":"o","items":[)" + goodItem + "," + goodItem
                + R"(,{"name":"x","color":{"green":0,"blue":0}}]})",
            CodingError::Kind::keyNotFound, "items[2].color.red", "No value associated with key \"red\"."},
        {R"({"identifier":"o","items":[{"name":"x","color":{"red":"1","green":0,"blue":0}}]})",
            CodingError::Kind::typeMismatch, "items[0].color.red", "Expected a number but found a string."},
        {R"({"identifier":"o","items":[{"name":null,"color":{"red":1,"green":0,"blue":0}}]})",
            CodingError::Kind::valueNotFound, "items[0].name", "Expected a string but found null."},
        {R"({"identifier":"o","items":[{"name":"x","note":5,"color":{"red":1,"green":0,"blue":0}}]})",
            CodingError::Kind::typeMismatch, "items[0].note", "Expected a string but found a number."},
        {R"({"identifier":"o","items":{}})", CodingError::Kind::typeMismatch, "items",
            "Expected a list but found an object."},
        {R"({"items":[]})", CodingError::Kind::keyNotFound, "identifier",
            "No value associated with key \"identifier\"."},
        {R"([])", CodingError::Kind::typeMismatch, "", "Expected an object but found a list."},
        {R"({"identifier":"o","items":[],"placed":"yesterday"})", CodingError::Kind::dataCorrupted, "placed",
            "Expected date string to be ISO8601-formatted."},
    };
    for (const auto& testCase : cases) {
        const auto error = decodeError<Order>(testCase.json);
        EXPECT_EQ(error.kind, testCase.kind) << testCase.json;
        EXPECT_EQ(error.codingPath, testCase.path) << testCase.json;
        EXPECT_EQ(error.debugDescription, testCase.message) << testCase.json;
    }
    EXPECT_EQ(decodeError<Order>(R"({"items":[]})").description(),
        "identifier: No value associated with key \"identifier\".");
}

TEST(RecordCoding, LenientFieldsKeepTheirDefaultWhileSiblingsDecode)
{
    // Each line spoils one lenient field; every other field still decodes.
    const std::string_view spoiled[] = {
        R"("opacity":"half")",
        R"("opacity":null)",
        R"("opacity":[0.5])",
        R"("isInteractable":"false")",
        R"("viewLayout":2)",
        R"("viewLayout":"vertical")",
        R"("viewThatFitsAxis":"both")",
        R"("tokens":{"a":1})",
    };
    for (const auto field : spoiled) {
        const auto json = std::string(R"({"identifier":"n1","name":"Title",)") + std::string(field)
            + R"(,"views":[{"identifier":"c1"}]})";
        const auto node = decoded<Node>(json);
        EXPECT_EQ(node.identifier, "n1") << field;
        EXPECT_EQ(node.name, "Title") << field;
        EXPECT_EQ(node.opacity, 1) << field;
        EXPECT_TRUE(node.isInteractable) << field;
        EXPECT_EQ(node.viewLayout, Axis::vertical) << field;
        EXPECT_FALSE(node.viewThatFitsAxis) << field;
        EXPECT_TRUE(node.tokens.empty()) << field;
        ASSERT_EQ(node.views.size(), 1u) << field;
        EXPECT_EQ(node.views[0]->identifier, "c1") << field;
    }

    // One child that is not an object empties the whole child list, not just its place.
    const auto node = decoded<Node>(R"({"name":"p","views":[{"identifier":"c1"},"oops"]})");
    EXPECT_TRUE(node.views.empty());
    EXPECT_EQ(node.name, "p");

    // A node value that is not an object fails.
    EXPECT_EQ(decodeError<Node>(R"("node")").kind, CodingError::Kind::typeMismatch);
}

TEST(RecordCoding, SparseWritingOfADefaultRecordWritesOnlyWhatIsAlwaysWritten)
{
    EXPECT_EQ(encoded(Node{}), R"({"identifier":"node","viewType":"stack"})");
    EXPECT_EQ(decoded<Node>("{}"), Node{});

    Node node;
    node.opacity = 0.5;
    node.viewThatFitsAxis = AxisOptions::horizontal;
    node.views.push_back(std::make_shared<Node>());
    node.tokens = {{"price", "p1"}};
    const auto text = encoded(node);
    EXPECT_EQ(text,
        R"({"identifier":"node","viewType":"stack","opacity":0.5,"viewThatFitsAxis":{"horizontal":{}},)"
        R"("views":[{"identifier":"node","viewType":"stack"}],"tokens":{"price":"p1"}})");
    EXPECT_EQ(decoded<Node>(text), node);
    Node into;
    ASSERT_TRUE(decodeInto(text, into).isSuccess());
    EXPECT_EQ(into, node);
    EXPECT_EQ(decodeValue<Node>(encodeValue(node).value()).value(), node);

    // NaN differs from every value, itself included, so it is always handed to the writer, which refuses it.
    node.opacity = std::numeric_limits<double>::quiet_NaN();
    auto refused = encode(node);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().kind, CodingError::Kind::invalidValue);
    EXPECT_EQ(refused.error().description(), "opacity: Unable to encode the non-finite number nan in JSON.");
}

TEST(RecordCoding, WritesInTableOrderWhateverTheReadingOrderAndCanSortAndIndent)
{
    const auto color = decoded<Color>(R"({"alpha":0.5,"blue":3,"green":2,"red":1})");
    EXPECT_EQ(encoded(color), R"({"red":1,"green":2,"blue":3,"alpha":0.5})");
    EXPECT_EQ(encoded(color, {.sortedKeys = true}), R"({"alpha":0.5,"blue":3,"green":2,"red":1})");
    EXPECT_EQ(encoded(std::vector<Color>{color}, {.prettyPrinted = true, .sortedKeys = true}),
        "[\n  {\n    \"alpha\" : 0.5,\n    \"blue\" : 3,\n    \"green\" : 2,\n    \"red\" : 1\n  }\n]");
}

TEST(RecordCoding, KeysMatchOnlyByExactEquality)
{
    struct Video {
        std::string vodFileName;
        std::string name;
        static const RecordCoding<Video>& coding()
        {
            static const RecordCoding<Video> table(lenient("vodFileName", &Video::vodFileName),
                lenient("name",
                    accessor<Video>([](const Video& video) { return video.name; },
                        [](Video& video, std::string name) { video.name = std::move(name); })));
            return table;
        }
    };
    auto video = decoded<Video>(R"({"Name":"a","FileName":"b","name ":"c","vodFileName.*":"d"})");
    EXPECT_EQ(video.vodFileName, "");
    EXPECT_EQ(video.name, "");
    video = decoded<Video>(R"({"name":"a","vodFileName":"b"})");
    EXPECT_EQ(video.name, "a");
    EXPECT_EQ(video.vodFileName, "b");
}

TEST(RecordCoding, EnumerationsCodeByExactRawValues)
{
    EXPECT_EQ(decoded<Shade>(R"("Dark Mode")"), Shade::dark);
    EXPECT_EQ(decoded<Shade>(R"("")"), Shade::unnamed);
    EXPECT_EQ(encoded(Shade::unnamed), R"("")");
    for (const auto bad : {R"("dark mode")", R"("Dark")", R"(1)", R"(null)"})
        EXPECT_TRUE(decode<Shade>(bad).isFailure()) << bad;
    EXPECT_EQ(decodeError<Shade>(R"("dark")").debugDescription, R"(Cannot initialize from invalid raw value "dark".)");

    EXPECT_EQ(decoded<Axis>("1"), Axis::vertical);
    EXPECT_EQ(encoded(Axis::horizontal), "0");
    EXPECT_TRUE(decode<Axis>("2").isFailure());
    EXPECT_TRUE(decode<Axis>(R"("1")").isFailure());

    EXPECT_EQ(foundation::rawValue(Shade::dark), "Dark Mode");
    EXPECT_EQ(foundation::fromRawValue<Shade>("Light"), Shade::light);
    EXPECT_FALSE(foundation::fromRawValue<Shade>("light"));
    EXPECT_EQ(foundation::allCases<Shade>().size(), 3u);
}

TEST(RecordCoding, ManyCasedEnumerationsReadAsASearchOfTheTableWould)
{
    for (const std::string_view raw : {"Amber", "Azure", "Ember", "Amber Glow", "A", "", "Ambar", "amber", "Amber ",
             "Abmer", "AmberGlow", "B", "Ambr"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(foundation::fromRawValue<Tone>(raw), rawValues(Tone{}).value(raw));
        const auto json = boost::json::value(boost::json::string_view(raw.data(), raw.size()));
        const auto read = decodeValue<Tone>(json);
        EXPECT_EQ(read.isSuccess(), rawValues(Tone{}).value(raw).has_value());
        if (read.isSuccess())
            EXPECT_EQ(read.value(), *rawValues(Tone{}).value(raw));
    }
    EXPECT_EQ(foundation::fromRawValue<Tone>("Amber"), Tone::amber);
    static_assert(foundation::fromRawValue<Tone>("Ambar") == Tone::ambar);
}

// A hook's reader answers for keys of the table from what the fields met, and for other keys
// from the object.
TEST(RecordCoding, HooksFindTheKeysTheObjectHolds)
{
    struct Probe {
        std::string name;
        int size = 0;
        std::vector<std::string> found;
        static const RecordCoding<Probe>& coding()
        {
            static const RecordCoding<Probe> table
                = RecordCoding<Probe>(lenient("name", &Probe::name), lenient("size", &Probe::size),
                    lenient("legacy", &Probe::size).writeOnly())
                      .afterDecoding([](Probe& probe, ObjectReader& reader) {
                          for (const auto* key : {"name", "size", "legacy", "old", "Name"}) {
                              if (reader.contains(key))
                                  probe.found.emplace_back(key);
                          }
                      });
            return table;
        }
    };
    struct Case {
        const char* json;
        std::vector<std::string> found;
    };
    for (const auto& [json, found] : std::vector<Case>{
             {R"({})", {}},
             {R"({"name": "a"})", {"name"}},
             {R"({"size": null, "name": 3})", {"name", "size"}},
             {R"({"old": 1})", {"old"}},
             {R"({"legacy": 1, "size": 2})", {"size", "legacy"}},
             {R"({"Name": 1, "name": "b"})", {"name", "Name"}},
         }) {
        SCOPED_TRACE(json);
        EXPECT_EQ(decoded<Probe>(json).found, found);
    }
}

TEST(RecordCoding, OneOfObjectsNeedExactlyOneCaseKey)
{
    EXPECT_EQ(decoded<AxisOptions>(R"({"both":{}})"), AxisOptions::both);
    EXPECT_EQ(decoded<AxisOptions>(R"({"horizontal":{"x":1},"other":5})"), AxisOptions::horizontal);
    EXPECT_EQ(encoded(AxisOptions::vertical), R"({"vertical":{}})");
    for (const auto bad : {R"({"both":{},"vertical":{}})", R"({})", R"({"other":{}})"}) {
        const auto error = decodeError<AxisOptions>(bad);
        EXPECT_EQ(error.kind, CodingError::Kind::typeMismatch) << bad;
        EXPECT_EQ(error.debugDescription, "Invalid number of keys found, expected one.") << bad;
    }
    EXPECT_TRUE(decode<AxisOptions>(R"("both")").isFailure());
    EXPECT_EQ(decodeError<AxisOptions>(R"({"horizontal":5})").codingPath, "horizontal");
}

namespace sample {
struct Launch {
    static constexpr std::string_view oneOfKey = "launchPage";
    std::string page;
    bool operator==(const Launch&) const = default;
    static const RecordCoding<Launch>& coding()
    {
        static const RecordCoding<Launch> table(required("_0", &Launch::page));
        return table;
    }
};
struct Ready {
    static constexpr std::string_view oneOfKey = "bridgeReady";
    bool operator==(const Ready&) const = default;
    static const RecordCoding<Ready>& coding()
    {
        static const RecordCoding<Ready> table;
        return table;
    }
};
} // namespace sample

TEST(RecordCoding, OneOfRecordsWriteTheirCaseAsTheOnlyKey)
{
    using Message = std::variant<Launch, Ready>;
    EXPECT_EQ(encoded(Message(Launch{"home"})), R"({"launchPage":{"_0":"home"}})");
    EXPECT_EQ(encoded(Message(Ready{})), R"({"bridgeReady":{}})");
    EXPECT_EQ(decoded<Message>(R"({"launchPage":{"_0":"home"}})"), Message(Launch{"home"}));
    EXPECT_EQ(decoded<Message>(R"({"bridgeReady":{},"x":1})"), Message(Ready{}));
    EXPECT_EQ(decodeError<Message>(R"({"bridgeReady":{},"launchPage":{"_0":"a"}})").debugDescription,
        "Invalid number of keys found, expected one.");
    EXPECT_EQ(decodeError<Message>(R"({"launchPage":{}})").codingPath, "launchPage._0");
}

TEST(RecordCoding, CodesMapsSetsAndOptionals)
{
    using Ordered = tsl::ordered_map<std::string, int>;
    EXPECT_EQ(encoded(Ordered{{"z", 1}, {"a", 2}}), R"({"z":1,"a":2})");
    EXPECT_EQ(decoded<Ordered>(R"({"z":1,"a":2})").begin()->first, "z");
    EXPECT_EQ(decodeError<Ordered>(R"({"z":1,"a":"2"})").codingPath, "a");

    using ByNumber = std::map<int, std::string>;
    const ByNumber byNumber{{2, "two"}, {10, "ten"}};
    EXPECT_EQ(encoded(byNumber), R"({"2":"two","10":"ten"})");
    EXPECT_EQ(decoded<ByNumber>(R"({"2":"two","10":"ten"})"), byNumber);
    EXPECT_TRUE(decode<ByNumber>(R"({"2x":"two"})").isFailure());

    // Keys that are neither text nor integers alternate with their values in a flat list.
    using ByShade = std::map<Shade, Color>;
    const ByShade byShade{{Shade::light, Color{1, 1, 1, 1}}, {Shade::dark, Color{}}};
    const auto text = encoded(byShade);
    EXPECT_EQ(
        text, R"(["Light",{"red":1,"green":1,"blue":1,"alpha":1},"Dark Mode",{"red":0,"green":0,"blue":0,"alpha":1}])");
    EXPECT_EQ(decoded<ByShade>(text), byShade);
    EXPECT_TRUE(decode<ByShade>(R"(["Light"])").isFailure());

    EXPECT_EQ(encoded(std::set<std::string>{"b", "a"}), R"(["a","b"])");
    EXPECT_EQ(decoded<std::optional<int>>("null"), std::nullopt);
    EXPECT_EQ(decoded<std::optional<int>>("4"), 4);
    EXPECT_EQ(encoded(std::optional<int>{}), "null");
}

TEST(RecordCoding, NumbersAreCheckedAgainstTheirType)
{
    EXPECT_EQ(decoded<int>("3.0"), 3);
    EXPECT_EQ(decoded<std::uint8_t>("255"), 255);
    EXPECT_EQ(decoded<double>("7"), 7.0);
    for (const auto bad : {"3.5", "256", "-1", "true", R"("3")", "1e300"})
        EXPECT_TRUE(decode<std::uint8_t>(bad).isFailure()) << bad;
    EXPECT_TRUE(decode<float>("1e300").isFailure());
    EXPECT_TRUE(decode<bool>("1").isFailure());

    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        auto result = encode(std::vector<double>{1, bad});
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().codingPath, "[1]");
    }
    // Non-finite numbers inside raw JSON members are refused by the writer too.
    EXPECT_TRUE(encode(boost::json::value(std::nan(""))).isFailure());
}

TEST(RecordCoding, DatesFollowTheChosenStrategy)
{
    using Date = std::chrono::system_clock::time_point;
    const Date date(std::chrono::seconds(1714571112));
    struct Case {
        std::string_view text;
        std::chrono::milliseconds offsetFromDate;
    };
    const Case readable[] = {
        {R"("2024-05-01T13:45:12Z")", {}},
        {R"("2024-05-01T15:45:12+02:00")", {}},
        {R"("2024-05-01T08:45:12-0500")", {}},
        {R"("2024-05-01T13:45:12.250Z")", std::chrono::milliseconds(250)},
    };
    for (const auto& testCase : readable)
        EXPECT_EQ(decoded<Date>(testCase.text), date + testCase.offsetFromDate) << testCase.text;
    for (const auto bad : {R"("2024-05-01 13:45:12Z")", R"("2024-02-30T00:00:00Z")", R"("2024-05-01T13:45:12")",
             R"("2024-05-01T13:45:12Zjunk")", "1714571112"})
        EXPECT_TRUE(decode<Date>(bad).isFailure()) << bad;

    EXPECT_EQ(encoded(date + std::chrono::milliseconds(250)), R"("2024-05-01T13:45:12Z")");
    EXPECT_EQ(encoded(date + std::chrono::milliseconds(250), {.dates = DateStrategy::iso8601WithFractionalSeconds}),
        R"("2024-05-01T13:45:12.250Z")");
    EXPECT_EQ(encoded(date, {.dates = DateStrategy::secondsSince1970}), "1714571112");
    EXPECT_EQ(encoded(date, {.dates = DateStrategy::secondsSinceReferenceDate}), "736263912");
    EXPECT_EQ(decode<Date>("736263912", {.dates = DateStrategy::secondsSinceReferenceDate}).value(), date);
    EXPECT_EQ(decode<Date>("1714571112250", {.dates = DateStrategy::millisecondsSince1970}).value(),
        date + std::chrono::milliseconds(250));
    // Out of the clock's range, origin included: refused, never wrapped around.
    EXPECT_TRUE(decode<Date>("9100000000", {.dates = DateStrategy::secondsSinceReferenceDate}).isFailure());
    EXPECT_TRUE(decode<Date>("1e300", {.dates = DateStrategy::secondsSince1970}).isFailure());
}

namespace sample {
// A class whose properties are reached through getters and setters, with a legacy key and a
// failure report.
class Swatch {
public:
    const std::string& hexValue() const { return hexValue_; }
    void setHexValue(std::string value) { hexValue_ = std::move(value); }
    bool useRGB = false;
    std::string selection = "System Color";
    std::string payload;
    std::vector<std::string> failures;
    static const RecordCoding<Swatch>& coding();

private:
    std::string hexValue_;
};

const RecordCoding<Swatch>& Swatch::coding()
{
    static const RecordCoding<Swatch> table
        = RecordCoding<Swatch>(lenient("hexValue", &Swatch::hexValue, &Swatch::setHexValue)
                                   .onFailure([](Swatch& swatch, const CodingError& error) {
                                       swatch.failures.push_back(error.description());
                                   }),
            lenient("useRGB", &Swatch::useRGB).readOnly(), lenient<Base64>("payload", &Swatch::payload).ifNotEmpty())
              .afterDecoding([](Swatch& swatch, ObjectReader& reader) {
                  if (auto selection = reader.read<std::string>("colorSelection"))
                      swatch.selection = *selection;
                  else if (swatch.useRGB)
                      swatch.selection = "RGB";
              })
              .afterEncoding([](const Swatch& swatch, boost::json::object& object, Encoder&) {
                  object["colorSelection"] = swatch.selection;
              });
    return table;
}
} // namespace sample

TEST(RecordCoding, AccessorsHooksAndFieldCoders)
{
    auto swatch = decoded<Swatch>(R"({"hexValue":"#fff","useRGB":true,"payload":"aGk="})");
    EXPECT_EQ(swatch.hexValue(), "#fff");
    EXPECT_EQ(swatch.selection, "RGB");
    EXPECT_EQ(swatch.payload, "hi");
    EXPECT_EQ(encoded(swatch), R"({"hexValue":"#fff","payload":"aGk=","colorSelection":"RGB"})");

    swatch = decoded<Swatch>(R"({"hexValue":7,"useRGB":true,"colorSelection":"Hexadecimal","payload":"a"})");
    EXPECT_EQ(swatch.selection, "Hexadecimal");
    EXPECT_EQ(swatch.payload, "");
    EXPECT_EQ(swatch.failures, std::vector<std::string>{"hexValue: Expected a string but found a number."});
    EXPECT_EQ(encoded(swatch), R"({"hexValue":"","colorSelection":"Hexadecimal"})");
}

TEST(RecordCoding, RefusesTextThatIsNotJSONAndNestingBeyondTheLimit)
{
    for (const auto bad : {"", "{", R"({"identifier":"a",})", "nul"}) {
        const auto error = decodeError<Order>(bad);
        EXPECT_EQ(error.kind, CodingError::Kind::dataCorrupted) << bad;
        EXPECT_TRUE(error.debugDescription.starts_with("The given data was not valid JSON")) << bad;
    }
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += R"({"views":[)";
    for (int i = 0; i < 600; ++i)
        deep += "]}";
    EXPECT_EQ(decodeError<Node>(deep).kind, CodingError::Kind::dataCorrupted);
    // Within the limit a deep tree decodes.
    std::string fine;
    for (int i = 0; i < 200; ++i)
        fine += R"({"views":[)";
    fine += "{}";
    for (int i = 0; i < 200; ++i)
        fine += "]}";
    EXPECT_EQ(decoded<Node>(fine).views.size(), 1u);
}

// ThreadSanitizer's run-time defines the allocation functions itself: a program that replaces them
// does not link, so that build goes without the allocation count.
#if defined(__SANITIZE_THREAD__)
#define VITRANE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VITRANE_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef VITRANE_COUNTS_ALLOCATIONS
#define VITRANE_COUNTS_ALLOCATIONS 1
#endif

#if VITRANE_COUNTS_ALLOCATIONS
namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

TEST(RecordCoding, ReadingAllocatesNothingButTheValues)
{
    // Numbers, Booleans and enumerations need no memory: neither does reading them, even when
    // lenient fields fail and are thrown away.
    const std::string text = R"({"identifier":"n","opacity":"bad","isInteractable":false,"viewLayout":7,"tokens":5})";
    (void)decode<Node>(text); // the table is made on first use
    const auto before = allocations.load();
    const auto node = decode<Node>(text);
    EXPECT_EQ(allocations.load(), before);
    ASSERT_TRUE(node.isSuccess());
    EXPECT_FALSE(node.value().isInteractable);

    // A text too long to sit inside its string is the value itself: one allocation.
    const std::string withText = R"({"identifier":"an identifier longer than any short string","opacity":"bad"})";
    const auto beforeText = allocations.load();
    const auto named = decode<Node>(withText);
    EXPECT_EQ(allocations.load(), beforeText + 1);
}
#endif

namespace sample {
struct RawHolder {
    boost::json::value raw;
    static const RecordCoding<RawHolder>& coding();
};
const RecordCoding<RawHolder>& RawHolder::coding()
{
    static const RecordCoding<RawHolder> table(lenient("raw", &RawHolder::raw));
    return table;
}
} // namespace sample

TEST(RecordCoding, DatesBeyondTheClocksRangeSaturateInsteadOfOverflowing)
{
    using Date = std::chrono::system_clock::time_point;
    // A server's "never expires" reads as the latest time the clock holds.
    EXPECT_EQ(decoded<Date>(R"("9999-12-31T23:59:59Z")"), Date::max());
    EXPECT_EQ(decoded<Date>(R"("0001-01-01T00:00:00Z")"), Date::min());
    EXPECT_LT(decoded<Date>(R"("1500-06-01T00:00:00+01:00")"), decoded<Date>(R"("1700-01-01T00:00:00Z")"));
    // Within range once the 2001 origin is added: no overflow on the way.
    auto early = decode<Date>("-1e10", {.dates = DateStrategy::secondsSinceReferenceDate});
    ASSERT_TRUE(early.isSuccess());
    EXPECT_LT(early.value().time_since_epoch().count(), 0);
    // The clock's extremes write without overflowing.
    EXPECT_TRUE(encode(Date::min(), {.dates = DateStrategy::secondsSinceReferenceDate}).isSuccess());
}

TEST(RecordCoding, NonFiniteNumbersInsideRawMembersFailEveryKindOfWriting)
{
    RawHolder holder;
    holder.raw = boost::json::array{1.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_TRUE(encode(holder).isFailure());
    EXPECT_TRUE(encodeValue(holder).isFailure());
    holder.raw = boost::json::object{{"a", 2.5}};
    EXPECT_TRUE(encodeValue(holder).isSuccess());
}

TEST(RecordCoding, NumbersReadBackExactlyAndNonFiniteOnesAreRefused)
{
    // Boost.JSON on its own reads this one unit off.
    EXPECT_EQ(decoded<double>("0.98415721534226985"), 0.98415721534226985);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> distribution(0, 1000);
    std::vector<double> values(2000);
    for (auto& value : values)
        value = distribution(random);
    EXPECT_EQ(decoded<std::vector<double>>(encoded(values)), values);

    // Negative zero keeps its sign.
    EXPECT_EQ(encoded(-0.0), "-0.0");
    EXPECT_TRUE(std::signbit(decoded<double>(encoded(-0.0))));

    // A number beyond a double would be an infinity that can never be written back.
    for (const auto text : {"1e400", "-1e400"})
        EXPECT_EQ(decodeError<double>(text).kind, CodingError::Kind::dataCorrupted) << text;
    EXPECT_EQ(decodeError<boost::json::value>(R"({"a":[5e308]})").kind, CodingError::Kind::dataCorrupted);
    EXPECT_TRUE(decode<boost::json::object>(R"({"a":5e308})").isFailure());
    EXPECT_TRUE(decode<boost::json::array>("[5e308]").isFailure());
    EXPECT_EQ(decoded<Color>(R"({"red":1,"green":0,"blue":0,"alpha":1e400})").alpha, 1); // lenient: default
    EXPECT_EQ(decodeError<Color>(R"({"red":1e999,"green":0,"blue":0})").codingPath, "red");
    EXPECT_TRUE(decode<RawHolder>(R"({"raw":-1e400})").value().raw.is_null());

    // Integers just past the 64-bit ends fail instead of reading as the end.
    EXPECT_EQ(decoded<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    for (const auto text : {"-9223372036854775809", "9223372036854775808", "-1e19"})
        EXPECT_TRUE(decode<std::int64_t>(text).isFailure()) << text;
    EXPECT_TRUE(decode<std::uint64_t>("18446744073709551616").isFailure());
    EXPECT_EQ(decoded<std::int32_t>("-2147483648.0"), std::numeric_limits<std::int32_t>::min());
}

TEST(RecordCoding, WritingADeepTreeBuiltInCodeFailsInsteadOfExhaustingTheStack)
{
    // Made and taken apart without recursion (releasing the root would recurse as deep).
    std::vector<std::shared_ptr<Node>> nodes{std::make_shared<Node>()};
    for (int i = 0; i < 100'000; ++i) {
        nodes.push_back(std::make_shared<Node>());
        nodes[nodes.size() - 2]->views.push_back(nodes.back());
    }
    // Each node is an object holding a list: two levels.
    EXPECT_TRUE(encode(*nodes[nodes.size() - 256]).isSuccess());
    auto result = encode(*nodes.front());
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind, CodingError::Kind::invalidValue);
    EXPECT_NE(result.error().debugDescription.find("deeper than 512"), std::string::npos)
        << result.error().description();
    EXPECT_TRUE(encodeValue(*nodes.front()).isFailure());
    for (auto& node : nodes)
        node->views.clear();

    // Raw JSON kept in a record is checked before it is copied.
    RawHolder holder;
    std::vector<boost::json::array*> levels{&holder.raw.emplace_array()};
    for (int i = 0; i < 10'000; ++i)
        levels.push_back(&levels.back()->emplace_back(boost::json::array()).as_array());
    EXPECT_TRUE(encode(holder).isFailure());
    EXPECT_TRUE(encodeValue(holder).isFailure());
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        (*level)->clear();
}

TEST(RecordCoding, DatesWrittenAsNumbersReadBackTheSame)
{
    using Date = std::chrono::system_clock::time_point;
    for (const auto strategy : {DateStrategy::secondsSince1970, DateStrategy::secondsSinceReferenceDate,
             DateStrategy::millisecondsSince1970}) {
        for (const auto text : {"1700001.000013456789", "1700000000.123456789", "-1e9", "0.1", "123456789.987654321"}) {
            const auto first = decode<Date>(text, {.dates = strategy});
            ASSERT_TRUE(first.isSuccess()) << text;
            const auto written = encoded(first.value(), {.dates = strategy});
            const auto second = decode<Date>(written, {.dates = strategy});
            ASSERT_TRUE(second.isSuccess()) << written;
            EXPECT_EQ(encoded(second.value(), {.dates = strategy}), written) << text;
        }
    }
    // Whole seconds stay exact, and the clock's ends write without overflowing.
    EXPECT_EQ(
        encoded(Date(std::chrono::seconds(1'700'000'000)), {.dates = DateStrategy::secondsSince1970}), "1700000000");
    for (const auto end : {Date::min(), Date::max()})
        EXPECT_TRUE(encode(end, {.dates = DateStrategy::millisecondsSince1970}).isSuccess());
}
