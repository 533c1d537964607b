#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/storage_ptr.hpp>

#include "foundation/coding/CodingError.h"
#include "foundation/coding/DateStrategy.h"

namespace foundation::coding {

struct EncodeOptions {
    DateStrategy dates = DateStrategy::iso8601;
    // For text output only: two-space indentation, one member per line.
    bool prettyPrinted = false;
    // For text output only: object members in ascending order of their keys, at every depth.
    bool sortedKeys = false;
};

// The state of one encoding: options, the memory the written values use, and the error of a
// failed write (with the path of the failing value, built as the failure passes outwards).
class Encoder {
public:
    explicit Encoder(EncodeOptions options = {}, boost::json::storage_ptr storage = {})
        : options_(options)
        , storage_(std::move(storage))
    {
    }

    const EncodeOptions& options() const { return options_; }
    const boost::json::storage_ptr& storage() const { return storage_; }

    // A value JSON cannot represent; returns false.
    bool invalidValue(std::string_view message);
    // A non-finite number; returns false.
    bool nonFiniteNumber(double number);

    bool failedAt(std::string_view key);
    bool failedAt(std::size_t index);

    CodingError takeError();

private:
    EncodeOptions options_;
    boost::json::storage_ptr storage_;
    std::string message_;
    std::vector<std::string> reversedPath_;
};

} // namespace foundation::coding
