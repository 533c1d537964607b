#include "content/contentdata/ContentDataFile.h"

#include <iterator>
#include <string>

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

// Builds the document as the ordinary parse does (platform::parseJSON: doubles read exactly),
// except the members of the top-level "entriesByID" object when it is one: each member's value
// is built alone, in an arena used again for the next one, and read at once into `index`; the
// document holds an empty object in the index's place.
//
// Whatever the stream does not handle as the ordinary reading would (a second "entriesByID", an
// index entry that does not read) stops the parse: the caller then reads the text the ordinary
// way, which gives that case's value or error.
class IndexStreamingHandler {
public:
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    IndexStreamingHandler(json::storage_ptr storage, unsigned char* buffer, std::size_t size, Decoder& decoder)
        : document_(std::move(storage), buffer, size)
        , decoder_(decoder)
    {
    }

    json::value_stack& document() { return document_; }
    bool streamed() const { return streamed_; }
    bool stopped() const { return stopped_; }
    ContentData::EntryIndex& index() { return index_; }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }

    bool on_object_begin(json::error_code&)
    {
        if (mode_ == Mode::document) {
            if (depth_ == 1 && topKey_ == indexKey)
                mode_ = Mode::index;
            ++depth_;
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
        case Mode::index:
            document_.push_object(0);
            mode_ = Mode::document;
            streamed_ = true;
            --depth_;
            return true;
        case Mode::document:
            document_.push_object(size);
            --depth_;
            return true;
        }
        return true;
    }
    bool on_array_begin(json::error_code&)
    {
        if (mode_ == Mode::document) {
            ++depth_;
            return true;
        }
        beginValue();
        ++entryDepth_;
        return true;
    }
    bool on_array_end(std::size_t size, json::error_code&)
    {
        if (mode_ == Mode::entry) {
            entry_.push_array(size);
            return endContainer();
        }
        document_.push_array(size);
        --depth_;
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
        index, // inside the index object, between its members
        entry, // building one member's value
    };

    json::value_stack& sink() { return mode_ == Mode::entry ? entry_ : document_; }

    bool stop()
    {
        stopped_ = true;
        return false;
    }

    // A value starts; one that starts between the index's members is a member's value.
    void beginValue()
    {
        if (mode_ != Mode::index)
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
        case Mode::index:
            entryKey_.append(part.data(), part.size());
            return true;
        case Mode::document:
            if (whole)
                document_.push_key(part);
            else
                document_.push_chars(part);
            if (depth_ == 1) {
                if (!inKey_)
                    topKey_.clear();
                inKey_ = !whole;
                topKey_.append(part.data(), part.size());
                // A parsed object keeps the last member of a key: a second index is left to the
                // ordinary reading.
                if (whole && topKey_ == indexKey && ++indexKeys_ > 1)
                    return stop();
            }
            return true;
        }
        return true;
    }
    bool endContainer() { return --entryDepth_ == 0 ? readEntry() : true; }

    // Reads the member's value into the index (a later member of a key replaces an earlier one,
    // as in a parsed object) and frees what it was built in.
    bool readEntry()
    {
        bool read = false;
        {
            const json::value value = entry_.release();
            ContentDataEntry entry;
            Decoder::DiscardingErrors discarding(decoder_);
            read = Coder<ContentDataEntry>::decode(value, entry, decoder_);
            if (read) {
                if (index_.empty() || std::prev(index_.end())->first < entryKey_)
                    index_.emplace_hint(index_.end(), std::move(entryKey_), std::move(entry));
                else
                    index_.insert_or_assign(std::move(entryKey_), std::move(entry));
            } else {
                decoder_.clearError();
            }
        }
        entryKey_.clear();
        arena_.release();
        mode_ = Mode::index;
        return read || stop();
    }

    json::value_stack document_;
    Decoder& decoder_;
    Mode mode_ = Mode::document;
    std::size_t depth_ = 0; // containers open in the document
    std::string topKey_; // the top-level member key being read or last read
    bool inKey_ = false;
    int indexKeys_ = 0;
    bool streamed_ = false;
    bool stopped_ = false;

    alignas(std::max_align_t) unsigned char arenaBuffer_[16384];
    json::monotonic_resource arena_{arenaBuffer_, sizeof arenaBuffer_};
    json::value_stack entry_;
    std::size_t entryDepth_ = 0;
    std::string entryKey_;
    ContentData::EntryIndex index_;
    std::string numberPart_;
};

} // namespace

foundation::Result<ContentData, foundation::coding::CodingError> decodeContentData(std::string_view text)
{
    using Outcome = foundation::Result<ContentData, foundation::coding::CodingError>;
    const foundation::coding::DecodeOptions options{.dates = foundation::coding::DateStrategy::iso8601};
    const auto ordinary = [&] { return foundation::coding::decode<ContentData>(text, options); };

    Decoder decoder(options);
    alignas(std::max_align_t) unsigned char documentBuffer[4096];
    json::monotonic_resource documentArena(documentBuffer, sizeof documentBuffer);
    json::parse_options parseOptions;
    parseOptions.max_depth = options.maxDepth;
    unsigned char parserBuffer[BOOST_JSON_STACK_BUFFER_SIZE];
    json::basic_parser<IndexStreamingHandler> parser(
        parseOptions, json::storage_ptr(), parserBuffer, sizeof parserBuffer, decoder);
    auto& handler = parser.handler();
    handler.document().reset(json::storage_ptr(&documentArena));
    json::error_code error;
    const auto used = parser.write_some(false, text.data(), text.size(), error);
    if (error || used < text.size() || handler.stopped())
        return ordinary();

    const json::value document = handler.document().release();
    ContentData content;
    if (!Coder<ContentData>::decode(document, content, decoder))
        return ordinary();
    if (handler.streamed())
        content.entriesByID = std::move(handler.index());
    return Outcome::success(std::move(content));
}

} // namespace vitrane::core
