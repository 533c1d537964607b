// The size of an image view: a picture's own, or until it is decoded (off the main queue) the size
// its file's header announced, and what happens when the picture arrives.

#include <cmath>
#include <memory>

#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

// A picture an image view waited for is in the cache. Decoded at the size its file announced, the
// view keeps the size and frame it has and is only drawn again; otherwise it and its ancestors are
// measured again.
void pictureArrived(const std::weak_ptr<detail::ElementToken>& token)
{
    auto t = token.lock();
    if (!t || !t->element || !t->reconciler) {
        return;
    }
    Element& element = *t->element;
    element.imagePending = false;
    if (const Size* announced = element.announcedImageSize(); announced && element.kind() == ViewKind::image) {
        auto picture = ImageLoader::request(element.node->as<ImagePayload>().source, {});
        if (picture && !picture->error() && picture->size() == *announced) {
            element.setImage(std::move(picture));
            t->reconciler->redraw(element);
            return;
        }
    }
    t->reconciler->relayout(element);
}

} // namespace

Size LayoutEngine::imageSize(Element& e, const ProposedSize& p)
{
    const auto& payload = e.node->as<ImagePayload>();
    if (!e.image() && !e.imagePending && payload.source.kind != ImageSource::Kind::placeholder) {
        // Decoding happens off the main queue; until the picture is there the image takes the
        // size its file's header announced, or the size its frame gives it.
        std::shared_ptr<const Size> announced;
        auto picture = ImageLoader::request(
            payload.source, [token = reconciler_.tokenFor(e)] { pictureArrived(token); }, &announced);
        e.imagePending = !picture;
        if (picture) {
            e.setImage(std::move(picture));
        } else {
            e.setAnnouncedImageSize(std::move(announced));
        }
    }
    Size natural;
    if (payload.source.kind == ImageSource::Kind::symbol) {
        // Symbols take the size of the surrounding text, scaled by the image scale.
        double height = std::ceil(dynamicFont(e.environment.get<FontKey>(), e.environment.get<SizeCategoryKey>()).size
            * symbolScale(e.environment.get<ImageScaleKey>()));
        double aspect = e.image() && !e.image()->error() && e.image()->size().height > 0
            ? e.image()->size().width / e.image()->size().height
            : 1;
        natural = {std::ceil(height * aspect), height};
    } else if (payload.source.kind == ImageSource::Kind::placeholder) {
        natural = payload.source.placeholderSize;
    } else if (e.image() && !e.image()->error()) {
        double scale = payload.scale > 0 ? payload.scale : 1;
        natural = {e.image()->size().width / scale, e.image()->size().height / scale};
    } else if (const Size* announced = e.announcedImageSize()) {
        double scale = payload.scale > 0 ? payload.scale : 1;
        natural = {announced->width / scale, announced->height / scale};
    }
    if (payload.resizable) {
        return p.replacingUnspecified(natural);
    }
    return natural;
}

} // namespace platform::ui
