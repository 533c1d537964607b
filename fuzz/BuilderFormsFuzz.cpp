// The builder server's forms of packages, pages and components, its save answers and its date
// text. Whatever decodes encodes and reads back equal; a date read writes as a text that reads
// back the same instant; a component or page refusing a form keeps its fields.
#include <chrono>

#include "content/builder/ComponentRemoteForm.h"
#include "content/builder/PageRemoteForm.h"
#include "content/builder/RemoteForms.h"
#include "content/builder/ServerDateFormatter.h"
#include "content/components/Component.h"
#include "content/pages/Page.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);
    (void)fuzz::checkRoundTrip<RecordRemoteEncodedData>(text);
    (void)fuzz::checkRoundTrip<ComponentRemoteDecodedData>(text);
    (void)fuzz::checkRoundTrip<PageRemoteDecodedData>(text);
    (void)fuzz::checkRoundTrip<PackageRemoteEncodedData>(text);
    (void)fuzz::checkRoundTrip<PackageRemoteDecodedData>(text);
    (void)fuzz::checkRoundTrip<ServerSaveResponse>(text);

    if (const auto date = serverDateFormatter().date(text)) {
        using Date = ServerDateFormatter::Date;
        if (*date != Date::max() && *date != Date::min())
            fuzz::check(serverDateFormatter().date(serverDateFormatter().string(*date)) == date,
                "a server date written reads back the same instant");
    }

    const auto identifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    auto component = Component::make(identifier);
    if (updateFromRemoteForm(*component, text))
        fuzz::check(component->settings->name() == "Untitled Component" && component->contentVersion == 0,
            "a refused component form changes nothing");
    auto page = Page::make(identifier);
    if (updateFromRemoteForm(*page, text))
        fuzz::check(page->settings->name() == "Untitled Page" && page->contentVersion == 0,
            "a refused page form changes nothing");
    return 0;
}
