#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace foundation::logging {

namespace detail {
struct LogNameNode;
}

// A logger's place in the tree: the root, or a module under a parent name.
// Text form "a.b.c" (the root is ""). Names are interned: every distinct name
// is made once for the life of the process, so a LogName is a pointer that
// copies, compares and hashes in constant time. (Programs use a fixed set of
// names, so the table stays small.)
class LogName {
public:
    // The root.
    constexpr LogName() = default;
    static constexpr LogName root() { return LogName(); }

    // Reads a dotted path under the parent: every non-empty component becomes
    // a node, so "a.b.c", ".a.b.c", "a..b.c" and "a.b.c." are the same name,
    // and a text of full stops only (or empty) gives the parent itself.
    explicit LogName(std::string_view path, LogName parent = root());
    // The literal form: LogName name = "analytics.upload";
    LogName(const char* path)
        : LogName(std::string_view(path))
    {
    }

    // One node, taken as it is (no splitting of the module text).
    static LogName node(std::string_view module, LogName parent);

    bool isRoot() const { return node_ == nullptr; }
    // The node's own component; empty for the root.
    const std::string& module() const;
    // The name this node hangs under; nothing for the root.
    std::optional<LogName> parent() const;
    const std::string& description() const;
    // True when this name equals the other or is one of its ancestors.
    bool isAncestor(const LogName& other) const;

    bool operator==(const LogName& other) const { return node_ == other.node_; }
    std::size_t hash() const;

    // A stable identity of the name, for caches.
    const void* key() const { return node_; }

private:
    explicit LogName(const detail::LogNameNode* node)
        : node_(node)
    {
    }
    const detail::LogNameNode* node_ = nullptr;
};

std::ostream& operator<<(std::ostream& stream, const LogName& name);

} // namespace foundation::logging

template <> struct std::hash<foundation::logging::LogName> {
    std::size_t operator()(const foundation::logging::LogName& name) const { return name.hash(); }
};
