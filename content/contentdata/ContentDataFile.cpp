#include "content/contentdata/ContentDataFile.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_stack.hpp>

#include "foundation/coding/Coding.h"
#include "platform/support/JSONParsing.h"

namespace vitrane::core {

namespace {

namespace json = boost::json;
using foundation::coding::Coder;
using foundation::coding::Decoder;

constexpr std::string_view indexKey = "entriesByID";
constexpr std::string_view dictionariesKey = "contentData";

// Builds the document as the ordinary parse does (platform::parseJSON: doubles read exactly),
// except for the two long parts of a content document, whose values are built one at a time, in
// an arena used again for the next, and read at once by the entry's coding table:
// - the members of the top-level "entriesByID" object when it is one, read into `index`; the
//   document holds an empty object in its place;
// - the elements of each dictionary's "entries" list (the dictionaries of "contentData" and
//   their "dictionaries", at any depth), read into a list kept by the dictionary's place in the
//   document (its number, counted as dictionaries begin); the document holds an empty list in
//   its place, and the lists are put back once the document is decoded.
//
// Whatever the stream does not handle as the ordinary reading would (a second "entriesByID", a
// second "entries" in one dictionary, an entry that does not read) stops the parse: the caller
// then reads the text the ordinary way, which gives that case's value or error.
class StreamingHandler {
public:
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    explicit StreamingHandler(Decoder& decoder)
        : decoder_(decoder)
    {
        // The document's values are built in the arena.
        document_.reset(json::storage_ptr(&documentArena_));
    }

    json::value_stack& document() { return document_; }
    bool streamed() const { return streamed_; }
    bool stopped() const { return stopped_; }
    ContentData::EntryIndex& index() { return index_; }
    // Whether the index holds entries of its own, not those of the lists.
    bool ownEntries() const { return ownEntries_; }
    std::size_t dictionaryCount() const { return dictionaries_; }
    std::map<std::size_t, std::vector<ContentDataEntry>>& lists() { return lists_; }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }

    bool on_object_begin(json::error_code&)
    {
        if (mode_ == Mode::document) {
            if (frames_.size() == 1 && topKey_ == indexKey) {
                mode_ = Mode::between;
                target_ = Target::index;
                findLists();
                return true;
            }
            Role role = Role::other;
            if (frames_.empty())
                role = Role::top;
            else if (frames_.back().role == Role::dictionaryList)
                role = Role::dictionary;
            frames_.emplace_back(role, role == Role::dictionary ? dictionaries_++ : 0);
            return true;
        }
        if (mode_ == Mode::between) {
            beginValue();
            flat_ = true;
        } else if (flat_) {
            spill();
        }
        ++entryDepth_;
        return true;
    }
    bool on_object_end(std::size_t size, json::error_code&)
    {
        switch (mode_) {
        case Mode::entry:
            if (flat_) {
                // Only the entry itself is open while it is read directly.
                if (readFlat())
                    return true;
                spill();
            }
            entry_.push_object(size);
            return endContainer();
        case Mode::between:
            // Only the index is an object between whose members values stand.
            document_.push_object(0);
            mode_ = Mode::document;
            streamed_ = true;
            return true;
        case Mode::document:
            document_.push_object(size);
            frames_.pop_back();
            return true;
        }
        return true;
    }
    bool on_array_begin(json::error_code&)
    {
        if (mode_ == Mode::document) {
            Role role = Role::other;
            if (frames_.size() == 1 && topKey_ == dictionariesKey) {
                role = Role::dictionaryList;
            } else if (!frames_.empty() && frames_.back().role == Role::dictionary) {
                const auto& key = frames_.back().key;
                if (key == "entries") {
                    mode_ = Mode::between;
                    target_ = Target::list;
                    list_ = frames_.back().number;
                    chunks_.clear();
                    return true;
                }
                if (key == "dictionaries")
                    role = Role::dictionaryList;
            }
            frames_.emplace_back(role, 0);
            return true;
        }
        beginValue();
        if (flat_)
            spill();
        ++entryDepth_;
        return true;
    }
    bool on_array_end(std::size_t size, json::error_code&)
    {
        switch (mode_) {
        case Mode::entry:
            entry_.push_array(size);
            return endContainer();
        case Mode::between:
            // Only a dictionary's entries are a list between whose elements values stand.
            endList();
            document_.push_array(0);
            mode_ = Mode::document;
            return true;
        case Mode::document:
            document_.push_array(size);
            frames_.pop_back();
            return true;
        }
        return true;
    }

    bool on_key_part(json::string_view part, std::size_t, json::error_code&) { return key(part, false); }
    bool on_key(json::string_view part, std::size_t, json::error_code&) { return key(part, true); }

    bool on_string_part(json::string_view part, std::size_t, json::error_code&)
    {
        beginValue();
        if (flat_)
            member().text.append(part.data(), part.size());
        else
            sink().push_chars(part);
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code&)
    {
        beginValue();
        if (flat_) {
            member().text.append(part.data(), part.size());
            member().kind = FlatMember::Kind::string;
            return true;
        }
        sink().push_string(part);
        return endScalar();
    }
    bool on_number_part(json::string_view part, json::error_code&)
    {
        numberPart_.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t number, json::string_view, json::error_code&)
    {
        numberPart_.clear();
        beginValue();
        if (flat_) {
            member().set(FlatMember::Kind::integer).integer = number;
            return true;
        }
        sink().push_int64(number);
        return endScalar();
    }
    bool on_uint64(std::uint64_t number, json::string_view, json::error_code&)
    {
        numberPart_.clear();
        beginValue();
        if (flat_) {
            member().set(FlatMember::Kind::unsignedInteger).unsignedInteger = number;
            return true;
        }
        sink().push_uint64(number);
        return endScalar();
    }
    bool on_double(double number, json::string_view last, json::error_code&)
    {
        number = platform::exactDouble(numberPart_, {last.data(), last.size()}, number);
        numberPart_.clear();
        beginValue();
        if (flat_) {
            member().set(FlatMember::Kind::real).real = number;
            return true;
        }
        sink().push_double(number);
        return endScalar();
    }
    bool on_bool(bool value, json::error_code&)
    {
        beginValue();
        if (flat_) {
            member().set(FlatMember::Kind::boolean).flag = value;
            return true;
        }
        sink().push_bool(value);
        return endScalar();
    }
    bool on_null(json::error_code&)
    {
        beginValue();
        if (flat_) {
            member().set(FlatMember::Kind::null);
            return true;
        }
        sink().push_null();
        return endScalar();
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    enum class Mode {
        document, // building the document
        between, // inside the index or an entries list, between its values
        entry, // building one of those values
    };
    enum class Target { index, list };
    // What an open container of the document is to the streaming.
    enum class Role {
        top, // the document itself
        dictionaryList, // "contentData", or a dictionary's "dictionaries"
        dictionary, // an element of such a list
        other,
    };
    struct Frame {
        Frame(Role role, std::size_t number)
            : role(role)
            , number(number)
        {
        }
        Role role;
        std::size_t number; // a dictionary's place among the document's dictionaries
        std::string key; // the member key read last (a dictionary's only)
        bool inKey = false;
        bool hadEntries = false;
    };

    json::value_stack& sink() { return mode_ == Mode::entry ? entry_ : document_; }

    // The entry's fields, in its coding table's order (ContentDataEntry::coding).
    enum class EntryField {
        type,
        title,
        identifier,
        customIdentifier,
        value,
        source,
        dynamic,
        width,
        height,
        poster,
        imageArray,
        collection,
        collectionItemEntries,
        stringsArray,
        accessibilityText,
        imageClass,
        collectionItemBinding,
        other,
    };
    static EntryField entryField(std::string_view key)
    {
        static constexpr std::string_view keys[] = {"type", "title", "identifier", "customIdentifier", "value",
            "source", "dynamic", "width", "height", "poster", "imageArray", "collection", "collectionItemEntries",
            "stringsArray", "accessibilityText", "imageClass", "collectionItemBinding"};
        for (std::size_t field = 0; field < std::size(keys); ++field)
            if (keys[field] == key)
                return static_cast<EntryField>(field);
        return EntryField::other;
    }

    // A member of the entry being read directly: its key and its value, as the parser gave them.
    struct FlatMember {
        enum class Kind { none, string, boolean, integer, unsignedInteger, real, null };
        std::string key;
        std::string text;
        Kind kind = Kind::none;
        bool flag = false;
        std::int64_t integer = 0;
        std::uint64_t unsignedInteger = 0;
        double real = 0;
        EntryField field = EntryField::other; // found once the entry has ended

        FlatMember& set(Kind to)
        {
            kind = to;
            return *this;
        }
    };
    // The member whose key was read last; a key's first part begins the next.
    FlatMember& member() { return flatMembers_[flatCount_ - 1]; }
    void beginMember()
    {
        if (flatCount_ == flatMembers_.size())
            flatMembers_.emplace_back();
        auto& next = flatMembers_[flatCount_++];
        next.key.clear();
        next.text.clear();
        next.kind = FlatMember::Kind::none;
    }

    // The entry holds a list or an object: what was read of it goes to its value, which is built
    // from here on and read by the coding table.
    void spill()
    {
        flat_ = false;
        for (std::size_t index = 0; index < flatCount_; ++index) {
            const auto& read = flatMembers_[index];
            entry_.push_key(read.key);
            using Kind = FlatMember::Kind;
            switch (read.kind) {
            case Kind::none:
                break; // the list or object of this key follows
            case Kind::string:
                entry_.push_string(read.text);
                break;
            case Kind::boolean:
                entry_.push_bool(read.flag);
                break;
            case Kind::integer:
                entry_.push_int64(read.integer);
                break;
            case Kind::unsignedInteger:
                entry_.push_uint64(read.unsignedInteger);
                break;
            case Kind::real:
                entry_.push_double(read.real);
                break;
            case Kind::null:
                entry_.push_null();
                break;
            }
        }
        flatCount_ = 0;
    }

    // Whether a member of the field's key, of the kind read, is read as the coding table reads it.
    static bool fieldTakes(EntryField field, FlatMember::Kind kind)
    {
        using Kind = FlatMember::Kind;
        switch (field) {
        case EntryField::type:
            return kind == Kind::string;
        case EntryField::title:
        case EntryField::identifier:
        case EntryField::source:
        case EntryField::customIdentifier:
        case EntryField::value:
        case EntryField::poster:
        case EntryField::accessibilityText:
        case EntryField::imageClass:
        case EntryField::collectionItemBinding:
            return kind == Kind::string || kind == Kind::null;
        case EntryField::dynamic:
            return kind == Kind::boolean || kind == Kind::null;
        case EntryField::width:
        case EntryField::height:
            return kind == Kind::integer || kind == Kind::null;
        default:
            return false;
        }
    }

    // Finds each member's field and tells whether the entry can be read from its members: no
    // repeated key, a "type", and every member of a field of a kind the field takes.
    bool flatMembersFit()
    {
        std::uint32_t seen = 0;
        for (std::size_t index = 0; index < flatCount_; ++index) {
            auto& read = flatMembers_[index];
            const auto field = read.field = entryField(read.key);
            if (field == EntryField::other)
                continue;
            const auto bit = std::uint32_t{1} << static_cast<unsigned>(field);
            if (seen & bit)
                return false;
            seen |= bit;
            if (!fieldTakes(field, read.kind))
                return false;
        }
        return (seen & 1u) != 0;
    }

    // A text member (null reads as empty), an optional text or an optional whole number.
    static void readText(FlatMember& read, std::string& to)
    {
        if (read.kind == FlatMember::Kind::string)
            to = std::move(read.text);
        else
            to.clear();
    }
    template <typename Optional> static void readOptionalText(FlatMember& read, Optional& to)
    {
        if (read.kind == FlatMember::Kind::string)
            to = std::move(read.text);
        else
            to.reset();
    }
    static void readOptionalNumber(const FlatMember& read, std::optional<std::int64_t>& to)
    {
        if (read.kind == FlatMember::Kind::integer)
            to = read.integer;
        else
            to.reset();
    }

    // Stores a member that fits (flatMembersFit) in its field of the entry.
    static void readFlatMember(FlatMember& read, ContentDataEntry& entry)
    {
        switch (read.field) {
        case EntryField::type:
            readText(read, entry.type);
            break;
        case EntryField::title:
            readText(read, entry.title);
            break;
        case EntryField::identifier:
            readText(read, entry.identifier);
            break;
        case EntryField::source:
            readText(read, entry.source);
            break;
        case EntryField::customIdentifier:
            readOptionalText(read, entry.customIdentifier);
            break;
        case EntryField::value:
            readOptionalText(read, entry.value);
            break;
        case EntryField::poster:
            readOptionalText(read, entry.poster);
            break;
        case EntryField::accessibilityText:
            readOptionalText(read, entry.accessibilityText);
            break;
        case EntryField::imageClass:
            readOptionalText(read, entry.imageClass);
            break;
        case EntryField::collectionItemBinding:
            readOptionalText(read, entry.collectionItemBinding);
            break;
        case EntryField::dynamic:
            entry.dynamic = read.kind == FlatMember::Kind::boolean && read.flag;
            break;
        case EntryField::width:
            readOptionalNumber(read, entry.width);
            break;
        case EntryField::height:
            readOptionalNumber(read, entry.height);
            break;
        default:
            break;
        }
    }

    // Reads the entry straight from its members where each is of a kind its field takes, as the
    // coding table reads it: a text for "type"; a text or null (the default) for the other texts;
    // a boolean or null for "dynamic"; a whole number or null for "width" and "height". A member
    // of another key is left out, as the table leaves it. Anything else (a repeated key, no
    // "type", another kind, any value of a list's key) is left to the table: false, nothing read.
    bool readFlat()
    {
        if (!flatMembersFit())
            return false;
        ContentDataEntry entry;
        for (std::size_t index = 0; index < flatCount_; ++index)
            readFlatMember(flatMembers_[index], entry);
        flat_ = false;
        flatCount_ = 0;
        entryDepth_ = 0;
        keep(std::move(entry));
        endEntry();
        return true;
    }

    bool stop()
    {
        stopped_ = true;
        return false;
    }

    // A value starts; one that starts between the index's members or a list's elements is one of
    // the values streamed.
    void beginValue()
    {
        if (mode_ != Mode::between)
            return;
        mode_ = Mode::entry;
        entryDepth_ = 0;
        flat_ = false;
        flatCount_ = 0;
        entry_.reset(json::storage_ptr(&arena_));
    }

    bool endScalar() { return mode_ == Mode::entry && entryDepth_ == 0 ? readEntry() : true; }

    // A key, whole or its first parts.
    bool key(json::string_view part, bool whole)
    {
        switch (mode_) {
        case Mode::entry:
            if (flat_) {
                if (!flatKeyOpen_)
                    beginMember();
                member().key.append(part.data(), part.size());
                flatKeyOpen_ = !whole;
                return true;
            }
            if (whole)
                entry_.push_key(part);
            else
                entry_.push_chars(part);
            return true;
        case Mode::between:
            entryKey_.append(part.data(), part.size());
            return true;
        case Mode::document:
            if (whole)
                document_.push_key(part);
            else
                document_.push_chars(part);
            if (frames_.size() == 1) {
                if (!inKey_)
                    topKey_.clear();
                inKey_ = !whole;
                topKey_.append(part.data(), part.size());
                // A parsed object keeps the last member of a key: a second index is left to the
                // ordinary reading.
                if (whole && topKey_ == indexKey && ++indexKeys_ > 1)
                    return stop();
            } else if (auto& frame = frames_.back(); frame.role == Role::dictionary) {
                if (!frame.inKey)
                    frame.key.clear();
                frame.inKey = !whole;
                frame.key.append(part.data(), part.size());
                // So is a second list of entries.
                if (whole && frame.key == "entries" && std::exchange(frame.hadEntries, true))
                    return stop();
            }
            return true;
        }
        return true;
    }
    bool endContainer() { return --entryDepth_ == 0 ? readEntry() : true; }

    // Reads the value just built by the entry's coding table and keeps it; one that does not read
    // stops the parse.
    bool readEntry()
    {
        bool read = false;
        ContentDataEntry entry;
        {
            const json::value value = entry_.release();
            Decoder::DiscardingErrors discarding(decoder_);
            read = Coder<ContentDataEntry>::decode(value, entry, decoder_);
        }
        if (read)
            keep(std::move(entry));
        else
            decoder_.clearError();
        endEntry();
        return read || stop();
    }

    // The entries of the lists read so far, as an index built from their dictionaries holds them
    // (each list's entries and those of its collections), by key: an index entry equal to one of
    // them is that entry, not another copy.
    void findLists()
    {
        listed_.clear();
        const auto add
            = [&](const ContentDataEntry& entry) { listed_.emplace_back(ContentData::entryKey(entry), &entry); };
        const auto addNested = [&](const auto& self, const std::vector<ContentDataEntry>& entries) -> void {
            for (const auto& entry : entries) {
                if (!entry.collection)
                    continue;
                for (const auto& item : *entry.collection)
                    add(item);
                for (const auto& item : *entry.collection) {
                    if (item.collectionItemEntries) {
                        for (const auto& nested : *item.collectionItemEntries)
                            add(nested);
                        self(self, *item.collectionItemEntries);
                    }
                }
            }
        };
        for (const auto& [number, entries] : lists_) {
            for (const auto& entry : entries)
                add(entry);
            addNested(addNested, entries);
        }
        std::sort(listed_.begin(), listed_.end());
        listedNext_ = 0;
    }
    // A stored index is written in key order: each key is looked for first where the last one's
    // entries end.
    const ContentDataEntry* listed(const ContentDataEntry& entry)
    {
        const auto key = std::string_view(ContentData::entryKey(entry));
        auto at = listed_.begin() + static_cast<std::ptrdiff_t>(std::min(listedNext_, listed_.size()));
        if (!((at == listed_.end() || at->first >= key) && (at == listed_.begin() || std::prev(at)->first < key)))
            at = std::lower_bound(listed_.begin(), listed_.end(), std::pair(key, (const ContentDataEntry*)nullptr));
        const ContentDataEntry* found = nullptr;
        for (; at != listed_.end() && at->first == key; ++at) {
            if (!found && *at->second == entry)
                found = at->second;
        }
        listedNext_ = static_cast<std::size_t>(at - listed_.begin());
        return found;
    }

    // Keeps an entry read into the index (a later member of a key replaces an earlier one, as in
    // a parsed object) or the list.
    void keep(ContentDataEntry&& entry)
    {
        if (target_ == Target::list) {
            // Kept in pieces while the list is read, so that it ends in a list of its length
            // without copies of a growing one standing at once.
            if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
                chunks_.emplace_back();
                chunks_.back().reserve(chunks_.size() == 1 ? 16 : 512);
            }
            chunks_.back().push_back(std::move(entry));
        } else if (const auto* same = listed(entry)) {
            index_.borrowEntry(std::move(entryKey_), *same);
        } else {
            ownEntries_ = true;
            index_.insert_or_assign(std::move(entryKey_), std::move(entry));
        }
    }
    // Back between the streamed values, with what the last was built in freed.
    void endEntry()
    {
        entryKey_.clear();
        arena_.release();
        mode_ = Mode::between;
    }

    void endList()
    {
        std::size_t count = 0;
        for (const auto& chunk : chunks_)
            count += chunk.size();
        std::vector<ContentDataEntry> entries;
        entries.reserve(count);
        for (auto& chunk : chunks_) {
            std::move(chunk.begin(), chunk.end(), std::back_inserter(entries));
            std::vector<ContentDataEntry>().swap(chunk);
        }
        chunks_.clear();
        lists_[list_] = std::move(entries);
    }

    alignas(std::max_align_t) unsigned char documentBuffer_[4096];
    json::monotonic_resource documentArena_{documentBuffer_, sizeof documentBuffer_};
    json::value_stack document_;
    Decoder& decoder_;
    Mode mode_ = Mode::document;
    Target target_ = Target::index;
    std::vector<Frame> frames_; // the containers open in the document
    std::string topKey_; // the top-level member key being read or last read
    bool inKey_ = false;
    int indexKeys_ = 0;
    bool streamed_ = false;
    bool stopped_ = false;
    std::size_t dictionaries_ = 0;

    alignas(std::max_align_t) unsigned char arenaBuffer_[16384];
    json::monotonic_resource arena_{arenaBuffer_, sizeof arenaBuffer_};
    json::value_stack entry_;
    std::size_t entryDepth_ = 0;
    // The entry being read directly (see readFlat): its members so far, kept with their storage
    // for the next entry.
    bool flat_ = false;
    bool flatKeyOpen_ = false;
    std::vector<FlatMember> flatMembers_;
    std::size_t flatCount_ = 0;
    std::string entryKey_;
    ContentData::EntryIndex index_;
    bool ownEntries_ = false;
    // The entries of the lists read before the index, by key (findLists).
    std::vector<std::pair<std::string_view, const ContentDataEntry*>> listed_;
    std::size_t listedNext_ = 0;
    std::size_t list_ = 0;
    std::vector<std::vector<ContentDataEntry>> chunks_;
    std::map<std::size_t, std::vector<ContentDataEntry>> lists_;
    std::string numberPart_;
};

// Puts each streamed list back into its dictionary, the dictionaries taken in the order they
// begin in the text; false when the decoded dictionaries do not stand where the text had them.
// A list moves whole: its entries stay where the index may have borrowed them.
bool restoreList(ContentDataDictionary& dictionary, std::size_t& number,
    std::map<std::size_t, std::vector<ContentDataEntry>>& lists);

bool restoreLists(std::vector<ContentDataDictionary>& dictionaries, std::size_t& number,
    std::map<std::size_t, std::vector<ContentDataEntry>>& lists)
{
    return std::all_of(dictionaries.begin(), dictionaries.end(),
        [&](ContentDataDictionary& dictionary) { return restoreList(dictionary, number, lists); });
}

bool restoreList(
    ContentDataDictionary& dictionary, std::size_t& number, std::map<std::size_t, std::vector<ContentDataEntry>>& lists)
{
    if (const auto list = lists.find(number++); list != lists.end()) {
        // The document held an empty list in its place.
        if (!dictionary.entries || !dictionary.entries->empty())
            return false;
        dictionary.entries = std::move(list->second);
        lists.erase(list);
    }
    return !dictionary.dictionaries || restoreLists(*dictionary.dictionaries, number, lists);
}

} // namespace

struct ContentDataStreamDecoder::State {
    const foundation::coding::DecodeOptions options{.dates = foundation::coding::DateStrategy::iso8601};
    Decoder decoder{options};
    json::basic_parser<StreamingHandler> parser;
    bool failed = false;

    State()
        : parser(parseOptions(), decoder)
    {
    }
    json::parse_options parseOptions() const
    {
        json::parse_options parsing;
        parsing.max_depth = options.maxDepth;
        return parsing;
    }
};

ContentDataStreamDecoder::ContentDataStreamDecoder()
    : state_(std::make_unique<State>())
{
}

ContentDataStreamDecoder::~ContentDataStreamDecoder() = default;

bool ContentDataStreamDecoder::write(std::string_view piece)
{
    if (state_->failed)
        return false;
    json::error_code error;
    const auto used = state_->parser.write_some(true, piece.data(), piece.size(), error);
    if (error || used < piece.size() || state_->parser.handler().stopped())
        state_->failed = true;
    return !state_->failed;
}

std::optional<ContentData> ContentDataStreamDecoder::finish()
{
    if (state_->failed)
        return std::nullopt;
    json::error_code error;
    state_->parser.write_some(false, nullptr, 0, error);
    auto& handler = state_->parser.handler();
    if (error || handler.stopped() || !state_->parser.done())
        return std::nullopt;

    const json::value document = handler.document().release();
    ContentData content;
    if (!Coder<ContentData>::decode(document, content, state_->decoder))
        return std::nullopt;
    const bool listsStreamed = !handler.lists().empty();
    // An index built from the dictionaries as decoded (their lists apart) is built again below;
    // dropped first, it holds none of them, so each takes its list in place.
    if (listsStreamed)
        content.entriesByID.clear();
    std::size_t number = 0;
    for (std::size_t index = 0; index < content.contentDataDictionaries.size(); ++index) {
        if (!restoreList(content.contentDataDictionaries.edit(index), number, handler.lists()))
            return std::nullopt;
    }
    if (number != handler.dictionaryCount() || !handler.lists().empty())
        return std::nullopt;
    if (handler.streamed()) {
        content.entriesByID = std::move(handler.index());
        content.entriesByID.holdBorrowed(content.contentDataDictionaries);
        if (handler.ownEntries())
            content.shareIndexedEntries();
    } else if (listsStreamed) {
        // The index was built from the dictionaries while their lists stood apart: again, whole.
        content.entriesByID = ContentData::entryIndex(content.contentDataDictionaries);
    }
    return content;
}

foundation::Result<ContentData, foundation::coding::CodingError> decodeContentData(std::string_view text)
{
    using Outcome = foundation::Result<ContentData, foundation::coding::CodingError>;
    {
        ContentDataStreamDecoder stream;
        if (stream.write(text))
            if (auto content = stream.finish())
                return Outcome::success(std::move(*content));
    }
    return foundation::coding::decode<ContentData>(text, {.dates = foundation::coding::DateStrategy::iso8601});
}

} // namespace vitrane::core
