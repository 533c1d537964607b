#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/certificates/ASN1Tag.h"
#include "foundation/certificates/DERError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"

namespace foundation {

// A position in a byte string that advances as bytes are taken.
class DERCursor {
public:
    explicit DERCursor(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    bool isExhausted() const { return position_ >= bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - position_; }
    // Nothing once the cursor is exhausted.
    std::optional<std::uint8_t> take()
    {
        if (isExhausted())
            return std::nullopt;
        return bytes_[position_++];
    }
    // At most `count` bytes: fewer when the cursor runs out first.
    std::span<const std::uint8_t> take(std::size_t count)
    {
        const auto taken = bytes_.subspan(position_, std::min(count, remaining()));
        position_ += taken.size();
        return taken;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The decoded content of an element: a Boolean, bytes, text or a date.
using DERValue = std::variant<bool, Data, std::string, std::chrono::system_clock::time_point>;

// One element of a lenient DER/BER reading (ITU-T X.690). The reader accepts the
// indefinite-length form, stops quietly at element types it does not know, and never
// checks that the input is canonical. A tree is built once and not changed afterwards.
class DERObject {
public:
    using List = std::vector<std::shared_ptr<DERObject>>;

    // Deepest nesting the reader follows (constructed elements and OCTET STRINGs read as
    // DER); deeper input fails with parseError rather than exhausting the stack.
    static constexpr int maximumDepth = 64;

    // The decoded content; absent for constructed elements, NULL, an OCTET STRING read into
    // children, and content that does not decode.
    std::optional<DERValue> value;
    // The content octets; set for constructed elements and universal primitives.
    std::optional<Data> rawValue;
    std::optional<ASN1Tag> tag;
    // The elements inside a constructed element, or inside an OCTET STRING that reads as DER.
    std::optional<List> children;
    // The constructed element that holds this one (not for top-level elements, nor for the
    // elements found inside an OCTET STRING).
    std::weak_ptr<DERObject> parent;

    // Reads elements until the cursor is exhausted or an end-of-contents or unknown universal
    // primitive element is met (it is consumed and dropped). outOfBuffer when an element
    // declares more content than its bytes hold; nothing of a failed reading is returned.
    static Result<List, DERError> parse(DERCursor& cursor);
    static Result<List, DERError> parse(std::span<const std::uint8_t> bytes);

    // The first descendant, depth first, that is an object identifier (tag number 6, any class)
    // with this dotted value; the element itself is not tested.
    std::shared_ptr<DERObject> findOID(std::string_view oid) const;

    // The value when it is of that kind.
    const std::string* text() const;
    const Data* bytes() const;
    std::optional<std::chrono::system_clock::time_point> date() const;
    // The child at a position, when there is one.
    std::shared_ptr<DERObject> child(std::size_t index) const;
};

// Unsigned big-endian; absent for more than eight bytes (no bytes give 0).
std::optional<std::uint64_t> integerValue(std::span<const std::uint8_t> bytes);

// "1.2.840.113549.1.1.11" from the content of an OBJECT IDENTIFIER; the first byte gives the
// first two arcs (byte / 40, byte % 40), an unfinished last arc is dropped. Absent when an arc
// does not fit in 64 bits.
std::optional<std::string> decodeOID(std::span<const std::uint8_t> content);

} // namespace foundation
