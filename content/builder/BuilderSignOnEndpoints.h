#pragma once

#include <string>
#include <string_view>

#include "content/backend/Endpoint.h"

namespace vitrane::core {

// The client address the sign-on sends. The same for every device unless set.
inline constexpr std::string_view defaultSignOnClientAddress = "127.0.0.1";
std::string signOnClientAddress();
void setSignOnClientAddress(std::string address);

// The builder server's log-in: the sign-on with a directory token and the signed-on person's
// name. Staff sign on to the program through its own sign-on client.
struct BuilderSignOnEndpoints {
    enum class Case { authenticate, fetchPerson };
    static Endpoint authenticate(const std::string& dsToken, const std::string& serialNumber);
    static Endpoint fetchPerson(const std::string& personId);
};

} // namespace vitrane::core
