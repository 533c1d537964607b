// Bytes beamed by any nearby device as the planogram identifier: they are read as UTF-8 with
// ill-formed sequences replaced, and that text goes to the server only as the encoded
// "planoID" query value. The repaired text is valid UTF-8 and repairs to itself, the request
// can always be made, and its query holds exactly one "planoID" that decodes to the text.
#include <cstdint>
#include <string>

#include "app/logging/AppSystemEvent.h"
#include "app/server/DeviceEndpoints.h"
#include "foundation/extensions/PercentDecoding.h"
#include "foundation/network/Endpoint.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/URL.h"
#include "foundation/network/URLRequest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto identifier = vitrane::app::repairedUTF8(bytes);
    fuzz::check(vitrane::app::repairedUTF8(identifier) == identifier, "the repaired text repairs to itself");
    if (bytes.size() == identifier.size())
        fuzz::check(bytes == identifier || identifier.find("\xEF\xBF\xBD") != std::string::npos,
            "only ill-formed bytes change");

    const auto endpoint = vitrane::app::endpoints::planogramSync(identifier, "R123");
    const foundation::network::Endpoint resolved("https://device.invalid" + endpoint.path(), endpoint.method(),
        endpoint.task(), endpoint.cachePolicy(), std::nullopt);
    const auto request = resolved.urlRequest();
    fuzz::check(request.isSuccess(), "the request can be made for any identifier");
    const auto& url = request.value().url();
    fuzz::check(url.has_value(), "the request has an address");
    const auto query = url->percentEncodedQuery();
    fuzz::check(query.has_value(), "the address has a query");
    fuzz::check(query->find('&') == std::string::npos && query->find('#') == std::string::npos,
        "the identifier cannot add parameters or a fragment");
    fuzz::check(query->starts_with("planoID="), "the query is the one parameter");
    fuzz::check(foundation::percentDecoded(std::string_view(*query).substr(8)) == identifier,
        "planoID reads back the repaired text");
    return 0;
}
