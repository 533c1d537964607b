#include <utility>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

namespace {

// A node whose child lists are being gone through: the lists, the one read last and the next of
// its children to enter.
struct WalkFrame {
    explicit WalkFrame(const ViewData& node)
        : node(&node)
    {
    }
    const ViewData* node;
    std::vector<ViewData::ChildList> lists = ViewData::childViewKeyPaths();
    std::size_t nextList = 0;
    ViewDataList children;
    std::size_t nextChild = 0;
};

// Goes through the tree below root depth first without recursion, so a tree built in code may
// nest as deep as it likes. `onList(children, parent)` hears each list as it is read (once, when
// the walk reaches it) and `onChild(child)` each child before it is entered; either ends the walk
// by returning false. A child's lists are read only after onChild returned.
template <typename OnList, typename OnChild> void walkTree(const ViewData& root, OnList&& onList, OnChild&& onChild)
{
    std::vector<WalkFrame> frames;
    frames.emplace_back(root);
    while (!frames.empty()) {
        auto& frame = frames.back();
        if (frame.nextChild < frame.children.size()) {
            // The frame's copy of the list keeps the child alive while it is walked.
            const auto& child = frame.children[frame.nextChild++];
            if (!child)
                continue;
            if (!onChild(*child))
                return;
            frames.emplace_back(*child);
            continue;
        }
        if (frame.nextList == frame.lists.size()) {
            frames.pop_back();
            continue;
        }
        frame.children = frame.node->children(frame.lists[frame.nextList++]);
        frame.nextChild = 0;
        if (!onList(frame.children, *frame.node))
            return;
    }
}

std::optional<ViewData::DescendantMatch> searchBelow(
    const ViewData& root, const std::function<bool(const ViewData&)>& predicate)
{
    std::optional<ViewData::DescendantMatch> found;
    walkTree(
        root,
        [&](const ViewDataList& children, const ViewData& parent) {
            for (const auto& child : children) {
                if (child && predicate(*child)) {
                    found = ViewData::DescendantMatch{child, &parent};
                    return false;
                }
            }
            return true;
        },
        [](ViewData&) { return true; });
    return found;
}

std::optional<ViewData::DescendantMatch> searchByIdentifier(const ViewData& root, const foundation::UUID& identifier)
{
    return searchBelow(root, [&](const ViewData& node) { return node.identifier() == identifier; });
}

} // namespace

void ViewData::visitDescendants(const std::function<void(ViewData&)>& body) const
{
    walkTree(
        *this, [](const ViewDataList&, const ViewData&) { return true; },
        [&](ViewData& node) {
            body(node);
            return true;
        });
}

ViewData::Failable ViewData::visitDescendantsThrowing(const std::function<Failable(ViewData&)>& body) const
{
    Failable error;
    walkTree(
        *this, [](const ViewDataList&, const ViewData&) { return true; },
        [&](ViewData& node) {
            error = body(node);
            return !error;
        });
    return error;
}

void ViewData::visitChildren(const std::function<void(ViewData&)>& body) const
{
    forEachChildList([&](const ViewDataList& children) {
        for (const auto& child : children) {
            if (child)
                body(*child);
        }
    });
}

void ViewData::forEachChildList(const std::function<void(const ViewDataList&)>& body) const
{
    for (const auto list : childViewKeyPaths())
        body(children(list));
}

ViewData::Failable ViewData::forEachChildListThrowing(const std::function<Failable(const ViewDataList&)>& body) const
{
    for (const auto list : childViewKeyPaths()) {
        if (auto error = body(children(list)))
            return error;
    }
    return std::nullopt;
}

ViewDataList ViewData::allChildViews() const
{
    ViewDataList all;
    forEachChildList([&](const ViewDataList& children) { all.insert(all.end(), children.begin(), children.end()); });
    return all;
}

std::optional<ViewData::DescendantMatch> ViewData::firstDescendant(
    const std::function<bool(const ViewData&)>& predicate) const
{
    return searchBelow(*this, predicate);
}

std::optional<ViewData::DescendantMatch> ViewData::descendant(std::string_view identifier) const
{
    // Only the canonical upper-case form names a node; any other text, a lower-case one
    // included, matches nothing.
    const auto parsed = foundation::UUID::fromString(identifier);
    if (!parsed || parsed->uuidString() != identifier)
        return std::nullopt;
    return searchByIdentifier(*this, *parsed);
}

const ViewData* ViewData::parent(const ViewData& root) const
{
    const auto found = searchByIdentifier(root, identifier_);
    return found ? found->parent : nullptr;
}

bool ViewData::containsDescendant(const ViewData& other) const
{
    return searchByIdentifier(*this, other.identifier_).has_value();
}

} // namespace vitrane::ui
