#pragma once

#include <filesystem>
#include <memory>
#include <source_location>
#include <string_view>
#include <utility>

#include "foundation/logging/CallSite.h"
#include "foundation/logging/Level.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

// The log folder of the default set-up: "Logs/Vitrane Builder" in $XDG_STATE_HOME (an absolute
// path), else in ~/.local/state; absent when neither can be found.
std::optional<std::filesystem::path> defaultLogFolder();

// The logging of a host without its own: the root logger of LogManager::shared() at info, with
// the system-log appender and a rotating "Console.log" in defaultLogFolder() (left out, with one
// forced error entry, when the folder cannot be made), written asynchronously on the serial
// "com.vastel.ozt.VitraneBuilder.logging" queue; the view engine's log calls are routed into it.
// Calling it again replaces the root logger again.
void configureDefaultLogging();

// The shared LogManager as the view engine's sink: event and track at trace, systemEvent as an
// error system event, the others at their own level, through Log's current manager and name.
std::shared_ptr<vitrane::ui::Loggable> logManagerLoggable();

// Passes the event on to the shared system-event manager.
void sendSystemEvent(vitrane::ui::SystemEventType type, std::string_view message);

// Logs at the level; error becomes an error system event instead.
void logAtLevel(foundation::logging::Level level, std::string_view message, const foundation::logging::CallSite& where);

// Level shortcuts that log and hand the value back, so a value can be logged on its way:
//   return passing::info(std::move(result), "Loaded the package");
namespace passing {
#define VITRANE_PASSING_SHORTCUT(call, level)                                                                          \
    template <typename T>                                                                                              \
    T call(                                                                                                            \
        T receiver, std::string_view message, foundation::logging::CallSite where = std::source_location::current())   \
    {                                                                                                                  \
        logAtLevel(level, message, where);                                                                             \
        return receiver;                                                                                               \
    }
VITRANE_PASSING_SHORTCUT(trace, foundation::logging::Level::trace)
VITRANE_PASSING_SHORTCUT(verbose, foundation::logging::Level::verbose)
VITRANE_PASSING_SHORTCUT(debug, foundation::logging::Level::debug)
VITRANE_PASSING_SHORTCUT(info, foundation::logging::Level::info)
VITRANE_PASSING_SHORTCUT(warning, foundation::logging::Level::warning)
VITRANE_PASSING_SHORTCUT(error, foundation::logging::Level::error)
VITRANE_PASSING_SHORTCUT(fatal, foundation::logging::Level::fatal)
#undef VITRANE_PASSING_SHORTCUT
} // namespace passing

} // namespace vitrane::core
