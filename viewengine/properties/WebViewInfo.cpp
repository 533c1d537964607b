#include "viewengine/properties/WebViewInfo.h"

#include <optional>
#include <utility>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

WebViewInfo::WebViewInfo(std::string basePath, std::string routeName, std::string routePath)
    : routePath(std::move(routePath))
    , routeName(std::move(routeName))
    , basePath(std::move(basePath))
{
}

std::size_t WebViewInfo::hashValue() const
{
    return hashOf(routePath, routeName, basePath, fullPriceBinding, installmentPriceBinding, installmentTermsBinding,
        preLoadsWebContent);
}

const foundation::coding::RecordCoding<WebViewInfo>& WebViewInfo::coding()
{
    using namespace foundation::coding;
    using W = WebViewInfo;
    // Seen as an optional so that a missing or null value reads as preloading.
    const auto preloads = accessor<W>([](const W& info) { return std::optional<bool>(info.preLoadsWebContent); },
        [](W& info, std::optional<bool> preloads) { info.preLoadsWebContent = preloads.value_or(true); });
    static const RecordCoding<W> table(required("basePath", &W::basePath), required("routePath", &W::routePath),
        required("routeName", &W::routeName), required("fullPriceBinding", &W::fullPriceBinding),
        required("installmentPriceBinding", &W::installmentPriceBinding),
        required("installmentTermsBinding", &W::installmentTermsBinding), optional("preLoadsWebContent", preloads));
    return table;
}

} // namespace vitrane::ui
