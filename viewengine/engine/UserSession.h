#pragma once

#include <string_view>

namespace vitrane::ui {

// Posted on the default notification centre when the host starts a new user session. The
// analytics front's block list and tracker survive it.
inline constexpr std::string_view userSessionResetNotification = "com.vastel.vitrane.userSessionReset";

} // namespace vitrane::ui
