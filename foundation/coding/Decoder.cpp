#include "foundation/coding/Decoder.h"

namespace foundation::coding {

namespace {

std::string joinPath(const std::vector<std::string>& reversed)
{
    std::string path;
    for (auto segment = reversed.rbegin(); segment != reversed.rend(); ++segment) {
        if (!path.empty() && (segment->empty() || segment->front() != '['))
            path.push_back('.');
        path.append(*segment);
    }
    return path;
}

} // namespace

std::string_view describeKind(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "a Boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
        return "a number";
    case boost::json::kind::string:
        return "a string";
    case boost::json::kind::array:
        return "a list";
    case boost::json::kind::object:
        return "an object";
    }
    return "an unknown value";
}

bool Decoder::fail(CodingError::Kind kind, std::string_view message)
{
    kind_ = kind;
    reversedPath_.clear();
    if (keepsErrors())
        message_.assign(message);
    return false;
}

bool Decoder::typeMismatch(std::string_view expected, const boost::json::value& found)
{
    if (!keepsErrors())
        return fail(found.is_null() ? CodingError::Kind::valueNotFound : CodingError::Kind::typeMismatch, {});
    const auto kind = found.is_null() ? CodingError::Kind::valueNotFound : CodingError::Kind::typeMismatch;
    return fail(kind, "Expected " + std::string(expected) + " but found " + std::string(describeKind(found)) + ".");
}

bool Decoder::keyNotFound(std::string_view key)
{
    if (!keepsErrors())
        return fail(CodingError::Kind::keyNotFound, {});
    fail(CodingError::Kind::keyNotFound, "No value associated with key \"" + std::string(key) + "\".");
    return failedAt(key);
}

bool Decoder::dataCorrupted(std::string_view message)
{
    return fail(CodingError::Kind::dataCorrupted, message);
}

bool Decoder::failedAt(std::string_view key)
{
    if (keepsErrors())
        reversedPath_.emplace_back(key);
    return false;
}

bool Decoder::failedAt(std::size_t index)
{
    if (keepsErrors()) {
        std::string segment(1, '[');
        segment += std::to_string(index);
        segment += ']';
        reversedPath_.push_back(std::move(segment));
    }
    return false;
}

CodingError Decoder::takeError()
{
    CodingError error{kind_, joinPath(reversedPath_), std::move(message_)};
    clearError();
    return error;
}

void Decoder::clearError()
{
    kind_ = CodingError::Kind::dataCorrupted;
    message_.clear();
    reversedPath_.clear();
}

} // namespace foundation::coding
