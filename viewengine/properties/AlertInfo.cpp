#include "viewengine/properties/AlertInfo.h"

#include <algorithm>
#include <concepts>

#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

namespace {

using NodeList = std::vector<std::shared_ptr<ViewData>>;

template <typename Node> bool sameNode(const std::shared_ptr<Node>& left, const std::shared_ptr<Node>& right)
{
    if (left == right)
        return true;
    if constexpr (std::equality_comparable<Node>)
        return left && right && *left == *right;
    else
        return false;
}

bool sameNodes(const NodeList& left, const NodeList& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), sameNode<ViewData>);
}

// A list of nodes is a list of node objects, read and written with the node's own coding table.
// Until the node has one, only empty lists can be read or written.
template <typename Node> struct NodeListCoder {
    using List = std::vector<std::shared_ptr<Node>>;

    static bool decode(const boost::json::value& json, List& out, foundation::coding::Decoder& decoder)
    {
        if constexpr (foundation::coding::Codable<Node>) {
            return foundation::coding::Coder<List>::decode(json, out, decoder);
        } else {
            const auto* array = json.if_array();
            if (!array)
                return decoder.typeMismatch("a list", json);
            if (!array->empty())
                return decoder.dataCorrupted("View nodes cannot be read here.");
            out.clear();
            return true;
        }
    }

    static bool encode(const List& nodes, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        if constexpr (foundation::coding::Codable<Node>) {
            return foundation::coding::Coder<List>::encode(nodes, out, encoder);
        } else {
            if (!nodes.empty())
                return encoder.invalidValue("View nodes cannot be written here.");
            out.emplace_array();
            return true;
        }
    }
};

} // namespace

bool AlertInfo::isEmpty() const
{
    return titleViewData.empty() && messageViewData.empty() && primaryButtonViewData.empty()
        && secondaryButtonViewData.empty() && primaryActions.empty() && secondaryActions.empty();
}

bool AlertInfo::operator==(const AlertInfo& other) const
{
    return sameNodes(titleViewData, other.titleViewData) && sameNodes(messageViewData, other.messageViewData)
        && sameNodes(primaryButtonViewData, other.primaryButtonViewData)
        && sameNodes(secondaryButtonViewData, other.secondaryButtonViewData) && primaryActions == other.primaryActions
        && secondaryActions == other.secondaryActions;
}

const foundation::coding::RecordCoding<AlertInfo>& AlertInfo::coding()
{
    using namespace foundation::coding;
    using Nodes = NodeListCoder<ViewData>;
    static const RecordCoding<AlertInfo> table(required<Nodes>("titleViewData", &AlertInfo::titleViewData),
        required<Nodes>("messageViewData", &AlertInfo::messageViewData),
        required<Nodes>("primaryButtonViewData", &AlertInfo::primaryButtonViewData),
        required<Nodes>("secondaryButtonViewData", &AlertInfo::secondaryButtonViewData),
        required("primaryActions", &AlertInfo::primaryActions),
        required("secondaryActions", &AlertInfo::secondaryActions));
    return table;
}

} // namespace vitrane::ui
