#include "content/contentdata/ContentDataFile.h"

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
        beginValue();
        ++entryDepth_;
        return true;
    }
    bool on_object_end(std::size_t size, json::error_code&)
    {
        switch (mode_) {
        case Mode::entry:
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
        sink().push_chars(part);
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code&)
    {
        beginValue();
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
        sink().push_int64(number);
        return endScalar();
    }
    bool on_uint64(std::uint64_t number, json::string_view, json::error_code&)
    {
        numberPart_.clear();
        beginValue();
        sink().push_uint64(number);
        return endScalar();
    }
    bool on_double(double number, json::string_view last, json::error_code&)
    {
        number = platform::exactDouble(numberPart_, {last.data(), last.size()}, number);
        numberPart_.clear();
        beginValue();
        sink().push_double(number);
        return endScalar();
    }
    bool on_bool(bool value, json::error_code&)
    {
        beginValue();
        sink().push_bool(value);
        return endScalar();
    }
    bool on_null(json::error_code&)
    {
        beginValue();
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
        entry_.reset(json::storage_ptr(&arena_));
    }

    bool endScalar() { return mode_ == Mode::entry && entryDepth_ == 0 ? readEntry() : true; }

    // A key, whole or its first parts.
    bool key(json::string_view part, bool whole)
    {
        switch (mode_) {
        case Mode::entry:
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

    // Reads the value just built into the index (a later member of a key replaces an earlier one,
    // as in a parsed object) or the list, and frees what it was built in.
    bool readEntry()
    {
        bool read = false;
        {
            const json::value value = entry_.release();
            ContentDataEntry entry;
            Decoder::DiscardingErrors discarding(decoder_);
            read = Coder<ContentDataEntry>::decode(value, entry, decoder_);
            if (!read) {
                decoder_.clearError();
            } else if (target_ == Target::list) {
                // Kept in pieces while the list is read, so that it ends in a list of its length
                // without copies of a growing one standing at once.
                if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
                    chunks_.emplace_back();
                    chunks_.back().reserve(chunks_.size() == 1 ? 16 : 512);
                }
                chunks_.back().push_back(std::move(entry));
            } else if (index_.empty() || std::prev(index_.end())->first < entryKey_) {
                index_.emplace_hint(index_.end(), std::move(entryKey_), std::move(entry));
            } else {
                index_.insert_or_assign(std::move(entryKey_), std::move(entry));
            }
        }
        entryKey_.clear();
        arena_.release();
        mode_ = Mode::between;
        return read || stop();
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
    std::string entryKey_;
    ContentData::EntryIndex index_;
    std::size_t list_ = 0;
    std::vector<std::vector<ContentDataEntry>> chunks_;
    std::map<std::size_t, std::vector<ContentDataEntry>> lists_;
    std::string numberPart_;
};

// Puts each streamed list back into its dictionary, the dictionaries taken in the order they
// begin in the text; false when the decoded dictionaries do not stand where the text had them.
bool restoreLists(std::vector<ContentDataDictionary>& dictionaries, std::size_t& number,
    std::map<std::size_t, std::vector<ContentDataEntry>>& lists)
{
    for (auto& dictionary : dictionaries) {
        if (const auto list = lists.find(number++); list != lists.end()) {
            // The document held an empty list in its place.
            if (!dictionary.entries || !dictionary.entries->empty())
                return false;
            dictionary.entries = std::move(list->second);
            lists.erase(list);
        }
        if (dictionary.dictionaries && !restoreLists(*dictionary.dictionaries, number, lists))
            return false;
    }
    return true;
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
    std::size_t number = 0;
    if (!restoreLists(content.contentDataDictionaries, number, handler.lists()) || number != handler.dictionaryCount()
        || !handler.lists().empty())
        return std::nullopt;
    if (handler.streamed())
        content.entriesByID = std::move(handler.index());
    else if (listsStreamed)
        // The index was built from the dictionaries while their lists stood apart: again, whole.
        content.entriesByID = ContentData::entryIndex(content.contentDataDictionaries);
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
