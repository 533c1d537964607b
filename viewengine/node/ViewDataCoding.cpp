#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/stream_parser.hpp>
#include <utility>
#include <vector>

#include "foundation/coding/Coding.h"
#include "platform/dispatch/LargeStack.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/node/ViewDataCheck.h"
#include "viewengine/node/ViewDataStorage.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/AxisCoding.h"
#include "viewengine/properties/QVUITextStyle.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::ui {

namespace {

// The coder of a property's value: bytes travel as Base64 text, everything else by its own coder.
template <typename T> struct PropertyCoder {
    using Coder = foundation::coding::Coder<T>;
};
template <> struct PropertyCoder<std::vector<std::uint8_t>> {
    using Coder = foundation::coding::Base64;
};
template <typename T> using CoderOf = typename PropertyCoder<T>::Coder;

// The node's identifier in its 36-character text form (8-4-4-4-12 hexadecimal digits of either
// case), exactly as UUID::fromString reads it, with a table instead of tests per character: every
// node has one, and the branches on its random digits cost more than the rest of the read.
constexpr auto nodeIdentifierDigits = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = static_cast<std::int8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['a' + digit] = static_cast<std::int8_t>(10 + digit);
        values['A' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();

bool readNodeIdentifier(std::string_view text, foundation::UUID& out)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    // Where each byte's two digits start.
    static constexpr std::array<std::uint8_t, 16> starts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<std::uint8_t, 16> bytes{};
    int invalid = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = nodeIdentifierDigits[static_cast<unsigned char>(text[starts[i]])];
        const int low = nodeIdentifierDigits[static_cast<unsigned char>(text[starts[i] + 1])];
        invalid |= high | low;
        bytes[i] = static_cast<std::uint8_t>(((high & 0x0f) << 4) | (low & 0x0f));
    }
    if (invalid < 0)
        return false;
    out = foundation::UUID(bytes);
    return true;
}

struct NodeIdentifierCoder {
    using Default = foundation::coding::Coder<foundation::UUID>;
    static bool decode(const boost::json::value& json, foundation::UUID& out, foundation::coding::Decoder& decoder)
    {
        const auto* text = json.if_string();
        if (!text)
            return decoder.typeMismatch("a string", json);
        if (!readNodeIdentifier(foundation::coding::detail::view(*text), out))
            return foundation::coding::detail::unknownRawValue(json, decoder);
        return true;
    }
    static bool encode(const foundation::UUID& value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return Default::encode(value, out, encoder);
    }
};

// The values left out of the tree being checked on this thread (checkViewDataTree); none outside.
thread_local std::vector<ViewDataTreeCheck::Finding>* leftOutValues = nullptr;

// A lenient key whose value did not decode: told to the check running on this thread, if any.
void reportLeftOut(ViewData& node, const foundation::coding::CodingError& error)
{
    if (leftOutValues)
        leftOutValues->push_back({node.identifier().uuidString(), error.description()});
}

// The accessibility info a node without one reads back as: blank, except that an image ignores
// inverted colours. The writer leaves out exactly this value.
AccessibilityInfo blankAccessibility(ViewType viewType)
{
    AccessibilityInfo info;
    info.accessibilityIgnoresInvertColors = viewType == ViewType::image;
    return info;
}

// The rules that one key's field cannot say: fallbacks that depend on other keys, older forms,
// and the font of text nodes.
// A missing key or one whose value does not read as T.
template <typename T> bool unreadable(foundation::coding::ObjectReader& reader, std::string_view key)
{
    return !reader.contains(key) || !reader.read<T>(key);
}

void normaliseFont(ViewData& node)
{
    // Most fonts are already in their normal form: they are not copied to find that out.
    const auto& current = node.font();
    if (!foundation::fromRawValue<QVUITextStyle>(current.fontName()) && current.fontWeight != "ultralight")
        return;
    auto font = current;
    font.normalizeTextStyle();
    if (!(font == node.font()))
        node.setFont(std::move(font));
}

// The rules that one key's field cannot say: fallbacks that depend on other keys, older forms,
// and the font of text nodes. Keys are looked up only where needed: this runs for every node.
void readLegacyForms(ViewData& node, foundation::coding::ObjectReader& reader)
{
    if (!node.name().empty() && node.displayName().empty() && unreadable<std::string>(reader, "displayName"))
        node.setDisplayName(node.name());
    // Only an image's blank differs from the default; a failed read left the default behind.
    if (node.viewType() == ViewType::image) {
        if (unreadable<AccessibilityInfo>(reader, "accessibilityInfo"))
            node.setAccessibilityInfo(blankAccessibility(ViewType::image));
        if (unreadable<AccessibilityInfo>(reader, "altStateAccessibilityInfo"))
            node.setAltStateAccessibilityInfo(blankAccessibility(ViewType::image));
    }

    // The content actions may be written as the store object that once held them.
    if (const auto* actions = reader.find("contentActions"); actions && actions->is_object()) {
        if (auto store = reader.read<std::shared_ptr<ContentActionStore>>("contentActions"))
            node.setContentActions((*store)->actions());
    }

    if (node.scrollForSizeCategoryLargerThan())
        node.setDynamicScrollingBehavior(
            withLegacyScrollThreshold(node.dynamicScrollingBehavior(), node.scrollForSizeCategoryLargerThan()));

    // Before video types, a Boolean told custom playback apart. A read video type other than
    // the first case stands; for the first, the key is looked at again.
    if (node.videoType() == VideoType::regular && unreadable<VideoType>(reader, "videoType")
        && reader.read<bool>("isAnimatableVideo").value_or(false))
        node.setVideoType(VideoType::customPlayback);

    if (node.viewType() == ViewType::text) {
        normaliseFont(node);
        if (!node.variations().empty()) {
            node.modifyVariations([](std::vector<ViewDataVariation>& variations) {
                for (auto& variation : variations) {
                    if (variation.data)
                        normaliseFont(*variation.data);
                }
            });
        }
    }
}

// The keys whose missing value the reader rebuilds from other keys are written exactly when the
// value differs from what would be rebuilt, so that every node reads back equal: the display name
// (rebuilt from the name), the accessibility infos (rebuilt for the node's kind; an image node's
// info that does not ignore inverted colours is kept) and the disclosure group configuration.
bool writeRebuiltKeys(const ViewData& node, boost::json::object& object, foundation::coding::Encoder& encoder)
{
    const auto place = [&](std::string_view key, bool rebuiltAlike, auto write) {
        const auto jsonKey = boost::json::string_view(key.data(), key.size());
        if (rebuiltAlike) {
            object.erase(jsonKey);
            return true;
        }
        return object.contains(jsonKey) || write(object[jsonKey]);
    };
    const auto blank = blankAccessibility(node.viewType());
    const auto writeInfo = [&](const AccessibilityInfo& info) {
        return [&](boost::json::value& out) {
            return foundation::coding::Coder<AccessibilityInfo>::encode(info, out, encoder);
        };
    };
    // Read without the key, a node takes the shared default of that moment: the key is left out
    // only while that is the fixed starting value and the node holds it too.
    const auto& disclosure = node.disclosureGroupConfiguration();
    const bool disclosureRebuilt
        = disclosure == DisclosureGroupConfiguration{} && !DisclosureGroupConfiguration::changedDefaultValue();
    return place("disclosureGroupConfiguration", disclosureRebuilt,
               [&](boost::json::value& out) {
                   return foundation::coding::Coder<DisclosureGroupConfiguration>::encode(disclosure, out, encoder);
               })
        && place("displayName", node.displayName() == node.name(),
            [&](boost::json::value& out) {
                return foundation::coding::Coder<std::string>::encode(node.displayName(), out, encoder);
            })
        && place("accessibilityInfo", node.accessibilityInfo() == blank, writeInfo(node.accessibilityInfo()))
        && place("altStateAccessibilityInfo", node.altStateAccessibilityInfo() == blank,
            writeInfo(node.altStateAccessibilityInfo()));
}

} // namespace

const ViewData& VariableData<ViewData>::defaultValue()
{
    return ViewData::defaultNode();
}

struct ViewDataCodingAccess {
    static void setIdentifier(ViewData& node, foundation::UUID identifier) { node.identifier_ = identifier; }
    // Room for the properties of a node object with this many keys, made at once instead of
    // growing slot by slot (the keys nearly all become slots; a few rebuilt ones may add more).
    static void reserveSlots(ViewData& node, std::size_t keys)
    {
        if (node.slots_.empty())
            node.slots_.reserve(std::min(keys, ViewData::publishedPropertyCount));
    }
};

// Made from the property rows: the identity always written, child lists when they hold nodes,
// every other property only when it differs from a blank node (the display name and the
// accessibility infos: from what the reader rebuilds for them). Each key is read leniently: a missing or
// unreadable value keeps the blank node's.
const foundation::coding::RecordCoding<ViewData>& ViewData::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ViewData> table
        = RecordCoding<ViewData>(lenient<NodeIdentifierCoder>("identifier",
                                     accessor<ViewData>([](const ViewData& node) { return node.identifier(); },
                                         [](ViewData& node, foundation::UUID identifier) {
                                             ViewDataCodingAccess::setIdentifier(node, identifier);
                                         })),
            lenient("viewType", &ViewData::viewType, &ViewData::setViewType).onFailure(reportLeftOut)
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    , sparse<CoderOf<Type>>(#name, &ViewData::name, &ViewData::set##Name).onFailure(reportLeftOut)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)                                                         \
    , lenient(#name, &ViewData::name, &ViewData::set##Name).ifNotEmpty().onFailure(reportLeftOut)
#include "viewengine/node/ViewDataProperties.inc"
                                     )
              .afterDecoding(readLegacyForms)
              .afterEncoding(writeRebuiltKeys);
    return table;
}

namespace {

// The node levels being decoded on this thread.
thread_local int nodeDepth = 0;

struct NodeLevel {
    NodeLevel() { ++nodeDepth; }
    ~NodeLevel() { --nodeDepth; }
    NodeLevel(const NodeLevel&) = delete;
    NodeLevel& operator=(const NodeLevel&) = delete;
};

// The nodes a tree being decoded on this thread may still have; none outside decodeTree.
struct NodeBudget {
    std::size_t left = ViewData::maximumNodeCount;
    bool exceeded = false;
};
thread_local NodeBudget* nodeBudget = nullptr;

// What a parsed tree holds before a node is made of it: its longest text (value or key), and how
// many objects name a view type (each is a node, so more than the limit refuse the tree at once).
struct Census {
    std::size_t longestText = 0;
    std::size_t typedObjects = 0;
};

Census census(const boost::json::value& root)
{
    Census found;
    std::vector<const boost::json::value*> work{&root};
    while (!work.empty()) {
        const auto* value = work.back();
        work.pop_back();
        if (const auto* text = value->if_string()) {
            found.longestText = std::max(found.longestText, text->size());
        } else if (const auto* object = value->if_object()) {
            if (object->contains("viewType"))
                ++found.typedObjects;
            for (const auto& member : *object) {
                found.longestText = std::max(found.longestText, member.key().size());
                work.push_back(&member.value());
            }
        } else if (const auto* array = value->if_array()) {
            for (const auto& element : *array)
                work.push_back(&element);
        }
    }
    return found;
}

foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError> refused(std::string reason)
{
    Logger::log(LogType::error, "A view tree is refused: " + reason);
    return foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError>::failure(
        foundation::coding::CodingError{foundation::coding::CodingError::Kind::dataCorrupted, {}, std::move(reason)});
}

foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError> decodeHere(std::string_view text)
{
    using Outcome = foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError>;
    if (text.size() > ViewData::maximumTreeBytes)
        return refused("The page has " + std::to_string(text.size()) + " bytes; at most "
            + std::to_string(ViewData::maximumTreeBytes) + " are read.");
    NodeBudget budget;
    nodeBudget = &budget;
    struct Reset {
        ~Reset() { nodeBudget = nullptr; }
    } reset;
    foundation::coding::Decoder decoder;
    std::shared_ptr<ViewData> tree;
    std::optional<std::size_t> tooLong;
    const bool read = foundation::coding::detail::withParsed(text, decoder, [&](const boost::json::value& json) {
        const auto held = census(json);
        if (held.longestText > ViewData::maximumTextBytes) {
            tooLong = held.longestText;
            return false;
        }
        if (held.typedObjects > ViewData::maximumNodeCount) {
            budget.exceeded = true;
            return false;
        }
        return foundation::coding::Coder<std::shared_ptr<ViewData>>::decode(json, tree, decoder);
    });
    if (tooLong)
        return refused("The page holds a text of " + std::to_string(*tooLong) + " bytes; at most "
            + std::to_string(ViewData::maximumTextBytes) + " are read.");
    if (budget.exceeded)
        return refused(
            "The page has more than " + std::to_string(ViewData::maximumNodeCount) + " views; no more are shown.");
    if (!read)
        return Outcome::failure(decoder.takeError());
    return Outcome::success(std::move(tree));
}

// Where JSON text stops being JSON: "line L, column C" (counted from 1, columns in bytes); none
// when a parser of the same depth reads it whole.
std::optional<std::string> syntaxErrorPlace(std::string_view text)
{
    boost::json::parse_options options;
    options.max_depth = foundation::coding::DecodeOptions{}.maxDepth;
    boost::json::stream_parser parser({}, options);
    boost::json::error_code error;
    const std::size_t read = parser.write_some(text.data(), text.size(), error);
    if (!error)
        parser.finish(error);
    if (!error)
        return std::nullopt;
    const std::size_t at = std::min(read, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

} // namespace

foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError> ViewData::decodeTree(
    std::string_view text)
{
    return platform::runOnLargeStackReturning([&] { return decodeHere(text); });
}

ViewDataTreeCheck checkViewDataTree(std::string_view text)
{
    return platform::runOnLargeStackReturning([&] {
        ViewDataTreeCheck check;
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            check.refusal = "The file holds no view tree.";
            return check;
        }
        leftOutValues = &check.findings;
        auto decoded = decodeHere(text);
        leftOutValues = nullptr;
        if (decoded.isSuccess()) {
            check.tree = std::move(decoded.value());
            return check;
        }
        check.findings.clear();
        check.refusal = decoded.error().description();
        if (const auto place = syntaxErrorPlace(text))
            *check.refusal += " (at " + *place + ")";
        return check;
    });
}

} // namespace vitrane::ui

bool foundation::coding::Coder<vitrane::ui::ViewData>::decode(
    const boost::json::value& json, vitrane::ui::ViewData& out, Decoder& decoder)
{
    using vitrane::ui::ViewData;
    if (vitrane::ui::nodeDepth >= ViewData::maximumNestingDepth) {
        vitrane::ui::Logger::log(vitrane::ui::LogType::error,
            "A view node nests deeper than " + std::to_string(ViewData::maximumNestingDepth)
                + " levels and is left out.");
        return decoder.dataCorrupted("The node nests too deep.");
    }
    if (auto* budget = vitrane::ui::nodeBudget) {
        // One node too many refuses the tree; the nodes after it cost no more than this test.
        if (budget->exceeded || budget->left == 0) {
            budget->exceeded = true;
            return decoder.dataCorrupted("The tree has too many nodes.");
        }
        --budget->left;
    }
    vitrane::ui::NodeLevel level;
    if (const auto* object = json.if_object())
        vitrane::ui::ViewDataCodingAccess::reserveSlots(out, object->size());
    return ViewData::coding().decode(json, out, decoder);
}

bool foundation::coding::Coder<vitrane::ui::ViewData>::encode(
    const vitrane::ui::ViewData& value, boost::json::value& out, Encoder& encoder)
{
    return vitrane::ui::ViewData::coding().encode(value, out, encoder);
}
