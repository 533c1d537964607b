#include "viewengine/properties/GradientInfo.h"

#include <algorithm>
#include <cmath>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

platform::ui::GradientStop GradientStop::gradientStop(
    const ContentProvider& contentProvider, Appearance appearance) const
{
    return {color.color(contentProvider, appearance).value_or(platform::ui::Color::clear()), location};
}

std::size_t GradientStop::hashValue() const
{
    Hasher hasher;
    hasher.combine(id.hash());
    hasher.add(color);
    hasher.add(location);
    return hasher.finish();
}

const foundation::coding::RecordCoding<GradientStop>& GradientStop::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<GradientStop> table(lenient("id", &GradientStop::id),
        lenient("color", &GradientStop::color), lenient("location", &GradientStop::location));
    return table;
}

std::vector<GradientStop> GradientInfo::sortedStops() const
{
    std::vector<GradientStop> sorted;
    sorted.reserve(stops.size() + 2);
    sorted.insert(sorted.end(), stops.begin(), stops.end());
    sorted.emplace_back(startColor, 0.0);
    sorted.emplace_back(endColor, 1.0);
    // A NaN location sorts last, so that the order stays a strict weak ordering.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GradientStop& a, const GradientStop& b) {
        if (std::isnan(a.location))
            return false;
        return std::isnan(b.location) || a.location < b.location;
    });
    return sorted;
}

platform::ui::LinearGradient GradientInfo::linearGradient(
    const ContentProvider& contentProvider, Appearance appearance) const
{
    platform::ui::LinearGradient gradient;
    for (const auto& stop : sortedStops())
        gradient.gradient.stops.push_back(stop.gradientStop(contentProvider, appearance));
    gradient.startPoint = unitPoint(startPoint);
    gradient.endPoint = unitPoint(endPoint);
    return gradient;
}

std::size_t GradientInfo::hashValue() const
{
    Hasher hasher;
    hasher.add(startColor);
    hasher.add(endColor);
    hasher.add(startPoint);
    hasher.add(endPoint);
    hasher.add(stops);
    return hasher.finish();
}

const foundation::coding::RecordCoding<GradientInfo>& GradientInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<GradientInfo> table(lenient("startColor", &GradientInfo::startColor),
        lenient("endColor", &GradientInfo::endColor), lenient("startPoint", &GradientInfo::startPoint),
        lenient("endPoint", &GradientInfo::endPoint), lenient("stops", &GradientInfo::stops));
    return table;
}

} // namespace vitrane::ui
