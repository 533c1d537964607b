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
class CallSite {
public:
    CallSite(std::source_location location = std::source_location::current())
        : file_(location.file_name())
        , function_(location.function_name())
        , line_(location.line())
    {
    }
    CallSite(std::string_view file, std::string_view function, std::int64_t line)
        : file_(file.data())
        , function_(function.data())
        , fileSize_(file.size())
        , functionSize_(function.size())
        , line_(line)
    {
    }

    std::string_view file() const { return view(file_, fileSize_); }
    std::string_view function() const { return view(function_, functionSize_); }
    std::int64_t line() const { return line_; }

private:
    static constexpr std::size_t unmeasured = std::string_view::npos;
    // Texts of a source location are measured only when an entry is made, so
    // a call that logs nothing does not pay for it.
    static std::string_view view(const char* text, std::size_t size)
    {
        return size == unmeasured ? std::string_view(text) : std::string_view(text, size);
    }

    const char* file_;
    const char* function_;
    std::size_t fileSize_ = unmeasured;
    std::size_t functionSize_ = unmeasured;
    std::int64_t line_;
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
    requires(!std::same_as<std::remove_const_t<M>, MessageRef>) MessageRef(M& message)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(message))))
        , make_(&make<M>)
        , assign_(&assign<M>)
    {
    }

    std::string operator()() const { return make_(object_); }
    // Puts the text into out, reusing out's storage when the message is text.
    void assignTo(std::string& out) const { assign_(object_, out); }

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

    template <typename M> static void assign(void* object, std::string& out)
    {
        auto& message = *static_cast<M*>(object);
        if constexpr (std::convertible_to<M&, std::string_view>) {
            out.assign(std::string_view(message));
        } else {
            out = std::string(std::invoke(message));
        }
    }

    void* object_;
    std::string (*make_)(void*);
    void (*assign_)(void*, std::string&);
};

} // namespace foundation::logging
