#include "foundation/coding/Encoder.h"

#include <cmath>
#include <string>

namespace foundation::coding {

bool Encoder::invalidValue(std::string_view message)
{
    message_.assign(message);
    reversedPath_.clear();
    return false;
}

bool Encoder::nonFiniteNumber(double number)
{
    const char* name = std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf");
    return invalidValue("Unable to encode the non-finite number " + std::string(name) + " in JSON.");
}

bool Encoder::tooDeep()
{
    return invalidValue(
        "Unable to encode lists and objects nested deeper than " + std::to_string(maxDepth) + " levels in JSON.");
}

bool Encoder::failedAt(std::string_view key)
{
    reversedPath_.emplace_back(key);
    return false;
}

bool Encoder::failedAt(std::size_t index)
{
    {
        std::string segment(1, '[');
        segment += std::to_string(index);
        segment += ']';
        reversedPath_.push_back(std::move(segment));
    }
    return false;
}

CodingError Encoder::takeError()
{
    std::string path;
    for (auto segment = reversedPath_.rbegin(); segment != reversedPath_.rend(); ++segment) {
        if (!path.empty() && (segment->empty() || segment->front() != '['))
            path.push_back('.');
        path.append(*segment);
    }
    CodingError error{CodingError::Kind::invalidValue, std::move(path), std::move(message_)};
    message_.clear();
    reversedPath_.clear();
    return error;
}

} // namespace foundation::coding
