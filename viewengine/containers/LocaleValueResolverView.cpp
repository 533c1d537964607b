#include "viewengine/containers/LocaleValueResolverView.h"

#include <map>
#include <string>
#include <utility>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

// What each resolver node published last, by node object; entries of nodes gone are dropped.
struct LocalePublication {
    std::weak_ptr<ViewData> node;
    std::string name;
    std::string content;
};

std::map<const ViewData*, LocalePublication>& lastLocalePublications()
{
    static std::map<const ViewData*, LocalePublication> publications;
    return publications;
}

// Whether this node published exactly this last; records it otherwise.
bool localeContentAlreadyPublished(
    const std::shared_ptr<ViewData>& node, const std::string& name, const std::string& content)
{
    auto& publications = lastLocalePublications();
    std::erase_if(publications, [](const auto& entry) { return entry.second.node.expired(); });
    auto& last = publications[node.get()];
    if (last.node.lock() == node && last.name == name && last.content == content)
        return true;
    last = {node, name, content};
    return false;
}

} // namespace

LocaleValueResolverView::LocaleValueResolverView(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

bool LocaleValueResolverView::publishLocalizedContent(
    const std::shared_ptr<ViewData>& node, const ContentProvider& contentProvider)
{
    const auto content = resolvedValue(*node, &ViewData::content, contentProvider);
    if (content.empty())
        return false;
    std::string name = node->publishedValueName();
    if (name.empty())
        name = node->identifier().uuidString();
    if (localeContentAlreadyPublished(node, name, content))
        return false;
    contentProvider.publishLocalizedValues(content, name, *node);
    return true;
}

platform::ui::View LocaleValueResolverView::body(platform::ui::BodyContext& context) const
{
    if (data_ && contentProvider_) {
        context.dependOn(*data_);
        publishLocalizedContent(data_, *contentProvider_);
    }
    return platform::ui::EmptyView();
}

} // namespace vitrane::ui
