#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tamselkit/Export.h"

namespace tamselkit {

// Why a keychain operation failed.
class TAMSELKIT_EXPORT KeychainError {
public:
    enum class Kind { genericError = 0, noPassword = 1, unexpectedPasswordData = 2, invalidPassword = 3 };
    static constexpr const char* domain = "TamselKit.KeychainError";

    explicit KeychainError(Kind kind, std::int32_t status = 0);

    Kind kind() const { return kind_; }
    // The store's status code (genericError only).
    std::int32_t status() const { return status_; }
    // "No password found in the Keychain." and the like.
    std::string description() const;
    // The case name, "genericError(status: -25300)" for the first case.
    std::string rendering() const;
    // As the error record of the operations with an error slot (code = case number).
    Error toError() const;

private:
    Kind kind_;
    std::int32_t status_;
};

// Generic-password items of the platform's secret store, addressed by
// service and account. Every operation is a class operation. An operation
// that can fail gives false or nothing and fills the error slot when one is given.
class TAMSELKIT_EXPORT TMKKeychain {
public:
    static std::optional<std::string> readPassword(
        const std::string& service, const std::string& account, Error* error = nullptr);
    // Updates an existing item or adds one. A password that is not UTF-8 text
    // fails with invalidPassword; an existing item whose data is not text is
    // never overwritten (the read's error is the result).
    static bool savePassword(
        const std::string& service, const std::string& account, const std::string& password, Error* error = nullptr);
    // A missing item is no failure.
    static bool removePassword(const std::string& service, const std::string& account, Error* error = nullptr);

    // Items of the program under its bundle identifier (service) and
    // "<bundle identifier>.<key>" (account). Failures go to the log sink, never
    // to the caller. Saving nothing removes the item.
    static void safeSavePassword(const std::optional<std::string>& password, const std::string& key);
    static std::optional<std::string> safeReadPassword(const std::string& key);
};

} // namespace tamselkit
