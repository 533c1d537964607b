#include "viewengine/node/VariationCoding.h"

namespace vitrane::ui::detail {

bool readVariationCondition(ConditionExpression& condition, foundation::coding::ObjectReader& reader)
{
    auto& decoder = reader.decoder();
    foundation::coding::Decoder::KeepingErrors keeping(decoder);
    ConditionExpression read;
    if (reader.require("condition", read)) {
        condition = std::move(read);
        return true;
    }
    Logger::log(LogType::error,
        "Variation data found, but condition cannot be decoded. Error: " + decoder.takeError().description());
    condition = Condition::never();
    return false;
}

} // namespace vitrane::ui::detail
