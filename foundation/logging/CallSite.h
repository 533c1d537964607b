#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace foundation::logging {

// The caller's file, function and line. Logging calls take it as their last
// argument with the default std::source_location::current(), so call sites
// never spell it out; code that reports for someone else passes its own.
struct CallSite {
    CallSite(std::source_location location = std::source_location::current())
        : file(location.file_name())
        , function(location.function_name())
        , line(location.line())
    {
    }
    CallSite(std::string_view file, std::string_view function, std::int64_t line)
        : file(file)
        , function(function)
        , line(line)
    {
    }

    std::string_view file;
    std::string_view function;
    std::int64_t line;
};

// A log message: text, or a callable that makes the text. A callable is only
// called when the entry passes its level test, so expensive messages cost
// nothing at disabled levels.
template <typename M>
concept LogMessage = std::convertible_to<M, std::string_view> ||(
    std::invocable<M&>&& std::constructible_from<std::string, std::invoke_result_t<M&>>);

// A non-owning, non-allocating reference to a LogMessage, valid for the call
// it was made in.
class MessageRef {
public:
    template <LogMessage M>
    MessageRef(M& message)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(message))))
        , make_(&make<M>)
    {
    }

    std::string operator()() const { return make_(object_); }

private:
    template <typename M> static std::string make(void* object)
    {
        auto& message = *static_cast<M*>(object);
        if constexpr (std::convertible_to<M&, std::string_view>) {
            return std::string(std::string_view(message));
        } else {
            return std::string(std::invoke(message));
        }
    }

    void* object_;
    std::string (*make_)(void*);
};

} // namespace foundation::logging
