#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vitrane::core {

// The errors of a page or component exchanged with the builder server: what may be wrong with the
// folder record, and its fixed texts. Only the builder's server forms make them; the player
// reads records and never meets them.

// What may be wrong with a folder record exchanged with the builder server. In declaration order:
// a platform form's code is the position.
enum class RecordErrorKind {
    conflictingChanges,
    unsupportedVersion,
    cantDecodeServerData,
    cantDecodeInternalProperties,
    cantDecodeProperties,
    inconsistentData,
};

// The fixed text of the kind for a record kind called `noun` ("page"); a conflict names the
// record `name`.
std::string recordErrorDescription(RecordErrorKind kind, std::string_view noun, const std::string& name);

// A folder record exchanged with the builder server that cannot be taken over: its kind and, for
// conflicting changes, the Conflict (what holds the local record alive). Error derives from it and
// gives errorDescription().
template <typename Error, typename Conflict> class RecordError {
public:
    using Kind = RecordErrorKind;

    explicit RecordError(Kind kind)
        : kind_(kind)
    {
    }
    static Error conflictingChanges(Conflict conflict)
    {
        Error error(Kind::conflictingChanges);
        error.conflict_ = std::move(conflict);
        return error;
    }

    Kind kind() const { return kind_; }
    const std::optional<Conflict>& conflict() const { return conflict_; }

    std::string description() const { return static_cast<const Error&>(*this).errorDescription(); }
    std::optional<std::string> failureReason() const { return std::nullopt; }
    std::optional<std::string> recoverySuggestion() const { return std::nullopt; }

private:
    Kind kind_;
    std::optional<Conflict> conflict_;
};

} // namespace vitrane::core
