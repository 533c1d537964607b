#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "foundation/coding/CodingError.h"
#include "foundation/coding/DateStrategy.h"

namespace foundation::coding {

struct DecodeOptions {
    DateStrategy dates = DateStrategy::iso8601;
    // Deepest nesting of lists and objects accepted when reading text (view trees nest deeply).
    std::size_t maxDepth = 512;
};

// The state of one decoding: its options and the error of a failed read.
//
// Every read returns true on success. A failing read records its error through one of the
// failure functions (which return false, so a coder ends with `return decoder.typeMismatch(...)`),
// and each key or list position the failure passes through on its way out adds itself to the
// error's path with failedAt(). Inside a lenient read the error is thrown away, so it is not even
// formatted: a failure there costs no allocation.
class Decoder {
public:
    explicit Decoder(DecodeOptions options = {})
        : options_(options)
    {
    }

    const DecodeOptions& options() const { return options_; }

    bool typeMismatch(std::string_view expected, const boost::json::value& found);
    bool keyNotFound(std::string_view key);
    bool dataCorrupted(std::string_view message);
    bool fail(CodingError::Kind kind, std::string_view message);

    bool failedAt(std::string_view key);
    bool failedAt(std::size_t index);

    // True while the errors are kept (outside lenient reads).
    bool keepsErrors() const { return discarding_ == 0; }

    // The error of the last failed read; its path runs from the outermost key inwards.
    CodingError takeError();
    void clearError();

    // While alive, failures are not formatted (a lenient read discards them anyway).
    class DiscardingErrors {
    public:
        explicit DiscardingErrors(Decoder& decoder)
            : decoder_(decoder)
        {
            ++decoder_.discarding_;
        }
        ~DiscardingErrors() { --decoder_.discarding_; }
        DiscardingErrors(const DiscardingErrors&) = delete;
        DiscardingErrors& operator=(const DiscardingErrors&) = delete;

    private:
        Decoder& decoder_;
    };

    // While alive, failures are formatted even inside a lenient read (for a caller that reports them).
    class KeepingErrors {
    public:
        explicit KeepingErrors(Decoder& decoder)
            : decoder_(decoder)
            , saved_(decoder.discarding_)
        {
            decoder_.discarding_ = 0;
        }
        ~KeepingErrors() { decoder_.discarding_ = saved_; }
        KeepingErrors(const KeepingErrors&) = delete;
        KeepingErrors& operator=(const KeepingErrors&) = delete;

    private:
        Decoder& decoder_;
        int saved_;
    };

private:
    DecodeOptions options_;
    int discarding_ = 0;
    CodingError::Kind kind_ = CodingError::Kind::dataCorrupted;
    std::string message_;
    // Path segments in the order the failure passed them: innermost first.
    std::vector<std::string> reversedPath_;
};

// A short name of a JSON value's type for messages ("a string", "null").
std::string_view describeKind(const boost::json::value& value);

} // namespace foundation::coding
