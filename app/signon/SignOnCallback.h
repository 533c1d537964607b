#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/server/SignOnClient.h"

namespace vitrane::app {

// The sign-on service hands its ticket to the program as web single-sign-on services hand one to
// a service: the program's sign-on page is opened with the callback address as its "service"
// parameter, and once the user has signed on the service redirects to
//     vitrane-signon://callback?ticket=<Base64 ticket>&user=<user name>
// (values percent-encoded). The sign-on window intercepts that navigation and never loads it.
inline constexpr std::string_view signOnCallbackScheme = "vitrane-signon";
inline constexpr std::string_view signOnCallbackAddress = "vitrane-signon://callback";

// The longest ticket and user name taken from a callback.
inline constexpr std::size_t maxSignOnTicketLength = 16 * 1024;
inline constexpr std::size_t maxSignOnUserNameLength = 256;

// The error domain of the sign-on window's own failures (a page that does not load, an
// untrusted server, a faulty callback); the manager gives them its foreign-domain code.
inline constexpr std::string_view signOnWindowErrorDomain = "SignOnWindowErrorDomain";
inline constexpr int signOnWindowErrorCode = -99999;
// An answer that is an error of the window's domain.
SignOnResponse signOnWindowError(std::string description);

// A query value with every byte but the unreserved ones (letters, digits, "-", ".", "_", "~")
// percent-encoded.
std::string percentEncodedQueryValue(std::string_view value);

// The sign-on page's address for a request: `signOnURL` with "service" (the callback address),
// "appID" and, when the request may use the fallback authentication, each fallback client
// parameter added to its query. Nothing unless `signOnURL` is an https address without a
// fragment.
std::optional<std::string> signOnPageAddress(std::string_view signOnURL, const SignOnRequest& request);

// Whether the address is of the callback's scheme (any case): such a navigation is never
// loaded.
bool isSignOnCallback(std::string_view address);

// The answer a navigation of the callback's scheme carries; nothing for any other address.
// - "ticket" Base64 (strict, at most maxSignOnTicketLength): the ticket as sent, `authType` 0,
//   and "user" as the user name when it is UTF-8 without control characters and at most
//   maxSignOnUserNameLength bytes (else none);
// - no "ticket": an answer without a ticket (the user name as above);
// - a ticket that is not Base64, or an address other than the callback itself (another host,
//   a path): an error of the window's domain.
// The first of a repeated parameter counts; values are percent-decoded ("+" stays "+").
std::optional<SignOnResponse> readSignOnCallback(std::string_view address);

// The callback address carrying a ticket and a user name (the service's side, for tests).
std::string signOnCallbackFor(std::string_view ticket, std::optional<std::string_view> user);

} // namespace vitrane::app
