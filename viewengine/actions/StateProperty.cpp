#include "viewengine/actions/StateProperty.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <tuple>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::chrono::system_clock::time_point defaultSelectedDate()
{
    std::tm noon{};
    noon.tm_year = 100;
    noon.tm_mon = 0;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    noon.tm_isdst = -1; // whatever the zone observes on that day
    const std::time_t seconds = std::mktime(&noon);
    if (seconds == static_cast<std::time_t>(-1))
        return std::chrono::system_clock::time_point{};
    return std::chrono::system_clock::from_time_t(seconds);
}

namespace {

auto fields(const StateProperty& p)
{
    return std::tie(p.type, p.selection, p.selectedDate, p.isVisible, p.isModalPresented, p.sliderValue, p.stepperValue,
        p.text, p.selectionKey, p.offset, p.frame, p.data, p.animationInfo, p.entryIdentifier, p.isPlaying,
        p.zIndexValue);
}

} // namespace

bool StateProperty::operator==(const StateProperty& other) const
{
    return this == &other || fields(*this) == fields(other);
}

std::size_t StateProperty::hashValue() const
{
    return std::apply([](const auto&... field) { return hashOf(field...); }, fields(*this));
}

const foundation::coding::RecordCoding<StateProperty>& StateProperty::coding()
{
    using namespace foundation::coding;
    using S = StateProperty;
    static const RecordCoding<S> table
        = RecordCoding<S>(required("type", &S::type), sparse("entryIdentifier", &S::entryIdentifier),
            lenient("selection", &S::selection), lenient("selectedDate", &S::selectedDate),
            lenient("isVisible", &S::isVisible), lenient("isModalPresented", &S::isModalPresented),
            lenient("sliderValue", &S::sliderValue), lenient("stepperValue", &S::stepperValue),
            lenient("text", &S::text), lenient("selectionKey", &S::selectionKey), lenient("offset", &S::offset),
            lenient("frame", &S::frame), lenient("data", &S::data), lenient("animationInfo", &S::animationInfo),
            lenient("isPlaying", &S::isPlaying), lenient("zIndexValue", &S::zIndexValue))
              .afterDecoding([](S& s, ObjectReader& reader) {
                  // An ISO 8601 file holds whole seconds: a fraction read here would be gone after the next write.
                  // The clock's earliest time (where every earlier date reads) has no whole second below it.
                  if (reader.decoder().options().dates == DateStrategy::iso8601
                      && s.selectedDate != std::chrono::system_clock::time_point::min())
                      s.selectedDate = std::chrono::floor<std::chrono::seconds>(s.selectedDate);
              });
    return table;
}

bool sameState(const std::shared_ptr<StateProperty>& a, const std::shared_ptr<StateProperty>& b)
{
    return a == b || (a && b && *a == *b);
}

std::shared_ptr<StateProperty> firstStatePropertyEntry(
    const std::vector<std::string>& viewTags, const StateProperties& properties)
{
    for (const auto& [key, property] : properties) {
        if (std::find(viewTags.begin(), viewTags.end(), key) != viewTags.end())
            return property;
    }
    return nullptr;
}

std::shared_ptr<StateProperty> statePropertyEntry(
    std::string_view statePropertyKey, const std::vector<std::string>& viewTags, const StateProperties& properties)
{
    if (const auto found = properties.find(statePropertyKey); found != properties.end())
        return found->second;
    return firstStatePropertyEntry(viewTags, properties);
}

} // namespace vitrane::ui
