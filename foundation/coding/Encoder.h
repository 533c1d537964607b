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
    // Lists and objects nested deeper than readers accept; returns false.
    bool tooDeep();

    // The lists and objects being written around the current value.
    std::size_t depth() const { return depth_; }

    // Counts one list or object while it is written. A value built in code may nest without
    // end: the write fails once it passes what readers accept (maxDepth), before the nesting
    // can exhaust the stack.
    class Nesting {
    public:
        explicit Nesting(Encoder& encoder)
            : encoder_(encoder)
        {
            ++encoder_.depth_;
        }
        ~Nesting() { --encoder_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

        bool allowed() const { return encoder_.depth_ <= maxDepth; }

    private:
        Encoder& encoder_;
    };
    static constexpr std::size_t maxDepth = 512;

    bool failedAt(std::string_view key);
    bool failedAt(std::size_t index);

    CodingError takeError();

private:
    EncodeOptions options_;
    boost::json::storage_ptr storage_;
    std::string message_;
    std::vector<std::string> reversedPath_;
    std::size_t depth_ = 0;
};

} // namespace foundation::coding
