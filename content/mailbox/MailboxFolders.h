#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

// The builder mailbox's folders are this user's only: a folder of another user, or one reached
// through a link, is never read or written. Both sides of the mailbox open their folders so.

// The text of an errno value.
std::string errorText(int error);
// Whether the status is of a folder this user owns.
bool isOwnFolder(const struct stat& status);
// "<folder> is not a folder of this user".
std::string notOwnFolder(const std::filesystem::path& folder);
// Opens a folder of the mailbox without following a link; refuses one of another user. On failure
// the descriptor is empty and `error` says why.
platform::FileDescriptor openOwnFolder(const std::filesystem::path& folder, std::string& error);

} // namespace vitrane::core
