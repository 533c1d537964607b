#include "platform/ui/runtime/ScrollViewReader.h"

#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

struct ReaderBody : Component {
    std::function<View(const ScrollViewProxy&)> content;
    explicit ReaderBody(std::function<View(const ScrollViewProxy&)> c)
        : content(std::move(c))
    {
    }
    View body(BodyContext& context) const override
    {
        return content ? content(ScrollViewProxy(context.invalidator().token())) : View();
    }
    std::string name() const override { return "ScrollViewReader"; }
};

} // namespace

void ScrollViewProxy::scrollTo(const ViewId& id, std::optional<UnitPoint> anchor) const
{
    auto token = reader_.lock();
    if (token && token->element && token->reconciler) {
        token->reconciler->requestScroll(*token->element, id, anchor);
    }
}

ScrollViewReader::ScrollViewReader(std::function<View(const ScrollViewProxy&)> content)
    : View(makeView<ReaderBody>(std::move(content)))
{
}

} // namespace platform::ui
