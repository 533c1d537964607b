#include "foundation/logging/LogName.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace detail {
struct LogNameNode {
    std::string module;
    const LogNameNode* parent;
    std::string description;
    std::size_t hash;
};
} // namespace detail

namespace {

struct NameTable {
    std::mutex mutex;
    std::map<std::pair<const detail::LogNameNode*, std::string>, std::unique_ptr<detail::LogNameNode>, std::less<>>
        nodes;
};

NameTable& nameTable()
{
    static platform::NoDestructor<NameTable> table;
    return *table;
}

const std::string& emptyText()
{
    static platform::NoDestructor<const std::string> text;
    return *text;
}

const std::size_t rootHash = std::hash<std::string>()(std::string());

} // namespace

LogName LogName::node(std::string_view module, LogName parent)
{
    auto& table = nameTable();
    std::lock_guard lock(table.mutex);
    auto key = std::make_pair(parent.node_, std::string(module));
    auto it = table.nodes.find(key);
    if (it == table.nodes.end()) {
        std::string description
            = parent.isRoot() ? std::string(module) : parent.description() + "." + std::string(module);
        std::size_t hash = std::hash<std::string>()(description);
        auto node = std::make_unique<detail::LogNameNode>(
            detail::LogNameNode{std::string(module), parent.node_, std::move(description), hash});
        it = table.nodes.emplace(std::move(key), std::move(node)).first;
    }
    return LogName(it->second.get());
}

LogName::LogName(std::string_view path, LogName parent)
    : node_(parent.node_)
{
    while (!path.empty()) {
        auto dot = path.find('.');
        auto component = path.substr(0, dot);
        if (!component.empty()) {
            node_ = node(component, LogName(node_)).node_;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        path.remove_prefix(dot + 1);
    }
}

const std::string& LogName::module() const
{
    return node_ ? node_->module : emptyText();
}

std::optional<LogName> LogName::parent() const
{
    if (!node_) {
        return std::nullopt;
    }
    return LogName(node_->parent);
}

const std::string& LogName::description() const
{
    return node_ ? node_->description : emptyText();
}

bool LogName::isAncestor(const LogName& other) const
{
    for (const detail::LogNameNode* node = other.node_;; node = node->parent) {
        if (node == node_) {
            return true;
        }
        if (!node) {
            return false;
        }
    }
}

std::size_t LogName::hash() const
{
    return node_ ? node_->hash : rootHash;
}

std::ostream& operator<<(std::ostream& stream, const LogName& name)
{
    return stream << name.description();
}

} // namespace foundation::logging
