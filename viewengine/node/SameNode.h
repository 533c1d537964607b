#pragma once

#include <algorithm>
#include <concepts>
#include <memory>
#include <vector>

namespace vitrane::ui {

// Whether two shared nodes are the same: one object, or (once nodes compare) equal values.
template <typename Node> bool sameNode(const std::shared_ptr<Node>& left, const std::shared_ptr<Node>& right)
{
    if (left == right)
        return true;
    if constexpr (std::equality_comparable<Node>)
        return left && right && *left == *right;
    else
        return false;
}

template <typename Node>
bool sameNodes(const std::vector<std::shared_ptr<Node>>& left, const std::vector<std::shared_ptr<Node>>& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), sameNode<Node>);
}

} // namespace vitrane::ui
