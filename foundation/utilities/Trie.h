#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace foundation {

enum class TrieError { duplicateValue };

inline std::string_view description(TrieError)
{
    return "Trying to insert a duplicate value";
}

// A trie node: an optional value and children under key elements. Keys are sequences of
// KeyElement (a std::string is a key of chars).
template <typename KeyElement, typename Value> class Trie {
public:
    using Key = std::span<const KeyElement>;
    // Given a node, the first key element and the rest, the node to continue from (or none).
    using NextNode = std::function<const Trie*(const Trie&, const KeyElement&, Key)>;

    Trie() = default;
    explicit Trie(std::optional<Value> value)
        : value_(std::move(value))
    {
    }

    const std::optional<Value>& value() const { return value_; }
    std::unordered_map<KeyElement, Trie>& children() { return children_; }
    const std::unordered_map<KeyElement, Trie>& children() const { return children_; }

    // Stores the value at the node the key leads to, making nodes on the way. An empty key
    // inserts nothing; a key that already holds a value is refused.
    std::optional<TrieError> insert(Value value, Key key)
    {
        if (key.empty())
            return std::nullopt;
        const auto& first = key.front();
        const auto rest = key.subspan(1);
        auto child = children_.find(first);
        if (child == children_.end()) {
            Trie node(rest.empty() ? std::optional<Value>(std::move(value)) : std::nullopt);
            if (!rest.empty())
                node.insert(std::move(value), rest);
            children_.emplace(first, std::move(node));
            return std::nullopt;
        }
        if (!rest.empty())
            return child->second.insert(std::move(value), rest);
        if (child->second.value_)
            return TrieError::duplicateValue;
        child->second.value_ = std::move(value);
        return std::nullopt;
    }

    // Every node depth first, each before its children: this node with no key element, then
    // each child with the element it hangs under (children in unspecified order).
    void visit(const std::function<void(const KeyElement*, const std::optional<Value>&)>& visitor) const
    {
        visitor(nullptr, value_);
        visitChildren(visitor);
    }

    // The value at the end of the key, walking with nextNode.
    std::optional<Value> value(Key key, const NextNode& nextNode) const
    {
        const Trie* node = this;
        while (!key.empty()) {
            node = nextNode(*node, key.front(), key.subspan(1));
            if (!node)
                return std::nullopt;
            key = key.subspan(1);
        }
        return node->value_;
    }

    // The exact lookup: each step takes the child under the key element.
    std::optional<Value> value(Key key) const
    {
        return value(key, [](const Trie& node, const KeyElement& element, Key) -> const Trie* {
            const auto child = node.children_.find(element);
            return child == node.children_.end() ? nullptr : &child->second;
        });
    }

private:
    void visitChildren(const std::function<void(const KeyElement*, const std::optional<Value>&)>& visitor) const
    {
        for (const auto& [element, child] : children_) {
            visitor(&element, child.value_);
            child.visitChildren(visitor);
        }
    }

    std::optional<Value> value_;
    std::unordered_map<KeyElement, Trie> children_;
};

} // namespace foundation
