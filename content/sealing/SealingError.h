#pragma once

#include <string>

namespace vitrane::core {

// Why a key could not be made or a value not sealed or opened. The texts never hold a key or a
// value.
struct SealingError {
    enum class Kind {
        // The key text is not strict Base64 of 32 bytes.
        invalidKey,
        // No random nonce could be drawn, or the cipher failed.
        sealingFailed,
        // Fewer bytes than the nonce and the tag of a box.
        notABox,
        // The tag does not verify: another key, or damaged or forged content.
        authenticationFailed,
    };

    Kind kind = Kind::sealingFailed;

    std::string description() const
    {
        switch (kind) {
        case Kind::invalidKey:
            return "The sealing key is not Base64 text of 32 bytes.";
        case Kind::sealingFailed:
            return "The value could not be sealed.";
        case Kind::notABox:
            return "The content is too short to be sealed content.";
        case Kind::authenticationFailed:
            return "The sealed content did not verify: it was sealed with another key, or it was damaged or changed.";
        }
        return {};
    }

    bool operator==(const SealingError&) const = default;
};

} // namespace vitrane::core
