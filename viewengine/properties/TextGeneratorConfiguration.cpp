#include "viewengine/properties/TextGeneratorConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const TextGeneratorConfiguration& TextGeneratorConfiguration::defaultValue()
{
    static const TextGeneratorConfiguration value;
    return value;
}

std::size_t TextGeneratorConfiguration::hashValue() const
{
    return hashOf(operation, splitType, separator, regexMatchType, regex, includeUnmatchedComponents,
        publishedPropertyName, publishedGroups, refreshViewsOnValueChange);
}

const foundation::coding::RecordCoding<TextGeneratorConfiguration>& TextGeneratorConfiguration::coding()
{
    using namespace foundation::coding;
    using T = TextGeneratorConfiguration;
    static const RecordCoding<T> table(sparse("operation", &T::operation), sparse("splitType", &T::splitType),
        sparse("separator", &T::separator), sparse("regexMatchType", &T::regexMatchType), sparse("regex", &T::regex),
        sparse("includeUnmatchedComponents", &T::includeUnmatchedComponents),
        sparse("publishedPropertyName", &T::publishedPropertyName), sparse("publishedGroups", &T::publishedGroups),
        sparse("refreshViewsOnValueChange", &T::refreshViewsOnValueChange));
    return table;
}

} // namespace vitrane::ui
