#include "content/package/VitraneWebBundle.h"

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::size_t VitraneWebBundle::Route::hash() const
{
    return hashOf(name, path);
}

std::size_t VitraneWebBundle::hash() const
{
    std::size_t seed = 0;
    for (const auto* text : {&name, &title, &description, &version, &locale, &bundleRootDirectory, &deviceType})
        hashCombine(seed, *text);
    hashCombine(seed, routes.has_value());
    if (routes) {
        hashCombine(seed, routes->size());
        for (const auto& route : *routes) {
            hashCombine(seed, route.name);
            hashCombine(seed, route.path);
        }
    }
    return seed;
}

const foundation::coding::RecordCoding<VitraneWebBundle::Route>& VitraneWebBundle::Route::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Route> table(required("routeName", &Route::name), required("route", &Route::path));
    return table;
}

const foundation::coding::RecordCoding<VitraneWebBundle>& VitraneWebBundle::coding()
{
    using namespace foundation::coding;
    using B = VitraneWebBundle;
    static const RecordCoding<B> table(required("name", &B::name), required("title", &B::title),
        required("description", &B::description), required("version", &B::version), required("locale", &B::locale),
        required("bundleRoot", &B::bundleRootDirectory), required("deviceType", &B::deviceType),
        optional("routes", &B::routes));
    return table;
}

} // namespace vitrane::core
