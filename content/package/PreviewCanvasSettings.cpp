#include "content/package/PreviewCanvasSettings.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

bool PreviewCanvasSettings::operator==(const PreviewCanvasSettings& other) const
{
    return previewDevice() == other.previewDevice() && zoomScale() == other.zoomScale()
        && canvasWidth() == other.canvasWidth() && canvasHeight() == other.canvasHeight();
}

const foundation::coding::RecordCoding<PreviewCanvasSettings>& PreviewCanvasSettings::coding()
{
    using namespace foundation::coding;
    using C = PreviewCanvasSettings;
    static const RecordCoding<C> table(lenient("previewDevice", &C::previewDevice, &C::setPreviewDevice),
        lenient("zoomScale", &C::zoomScale, &C::setZoomScale),
        lenient("canvasWidth", &C::canvasWidth, &C::setCanvasWidth),
        lenient("canvasHeight", &C::canvasHeight, &C::setCanvasHeight));
    return table;
}

} // namespace vitrane::core
