#include "content/package/Asset.h"

#include "foundation/coding/Coding.h"
#include "foundation/network/URL.h"

namespace vitrane::core {

namespace {

// The text as given, when it is an absolute URL: kept as it stands, so it writes back the same.
struct AbsoluteURLText {
    static bool decode(const boost::json::value& json, std::string& out, foundation::coding::Decoder& decoder)
    {
        if (!foundation::coding::Coder<std::string>::decode(json, out, decoder))
            return false;
        if (!foundation::network::URL::fromString(out))
            return decoder.dataCorrupted("Invalid URL string.");
        return true;
    }
    static bool encode(const std::string& value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::Coder<std::string>::encode(value, out, encoder);
    }
};

} // namespace

const foundation::coding::RecordCoding<Asset>& Asset::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Asset> table(
        required("name", &Asset::name), required<AbsoluteURLText>("url", &Asset::url), required("type", &Asset::type));
    return table;
}

} // namespace vitrane::core
