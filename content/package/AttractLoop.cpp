#include "content/package/AttractLoop.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {
constexpr std::string_view deviceTypeKey = "deviceType";
constexpr std::string_view overrideKey = "override";
} // namespace

// A one-of value whose payload is a bare text: no field fits, the hooks read and write it.
const foundation::coding::RecordCoding<AttractLoop>& AttractLoop::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AttractLoop> table
        = RecordCoding<AttractLoop>()
              .afterDecoding([](AttractLoop& loop, ObjectReader& reader) {
                  if (auto text = reader.read<std::string>(deviceTypeKey)) {
                      loop = deviceType(std::move(*text));
                      return true;
                  }
                  if (auto text = reader.read<std::string>(overrideKey)) {
                      loop = overrideValue(std::move(*text));
                      return true;
                  }
                  return reader.decoder().dataCorrupted(unknownValueMessage);
              })
              .afterEncoding([](const AttractLoop& loop, boost::json::object& object, Encoder&) {
                  const auto key = loop.kind == Kind::deviceType ? deviceTypeKey : overrideKey;
                  object.emplace(detail::jsonView(key), detail::jsonView(loop.value));
              });
    return table;
}

} // namespace vitrane::core
