#pragma once

#include <iterator>
#include <optional>
#include <ranges>

namespace foundation {

// An iterator that can look at its next element without consuming it. Peeking advances a copy,
// so the wrapped iterator must be a forward iterator (copies advance independently).
template <std::forward_iterator Iterator, std::sentinel_for<Iterator> Sentinel = Iterator> class PeekableIterator {
public:
    using Element = std::iter_value_t<Iterator>;

    PeekableIterator(Iterator first, Sentinel last)
        : current_(first)
        , last_(last)
    {
    }

    template <std::ranges::forward_range Range>
    explicit PeekableIterator(Range& range)
        : PeekableIterator(std::ranges::begin(range), std::ranges::end(range))
    {
    }

    // The next element, consumed; absent at the end.
    std::optional<Element> next()
    {
        if (current_ == last_)
            return std::nullopt;
        return *current_++;
    }

    // The element next() would return; nothing moves.
    std::optional<Element> peek() const
    {
        auto copy = current_;
        if (copy == last_)
            return std::nullopt;
        return *copy;
    }

    // Consumes one element.
    void skip()
    {
        if (current_ != last_)
            ++current_;
    }

private:
    Iterator current_;
    Sentinel last_;
};

template <std::ranges::forward_range Range>
PeekableIterator(Range&) -> PeekableIterator<std::ranges::iterator_t<Range>, std::ranges::sentinel_t<Range>>;

} // namespace foundation
