#include "content/builder/RecordError.h"

namespace vitrane::core {

std::string recordErrorDescription(RecordErrorKind kind, std::string_view noun, const std::string& name)
{
    const std::string the = "The " + std::string(noun);
    switch (kind) {
    case RecordErrorKind::conflictingChanges:
        return the + " \"" + name + "\" has changed on the server";
    case RecordErrorKind::unsupportedVersion:
        return "This version of Vitrane Builder is too old. Update to a newer version.";
    case RecordErrorKind::cantDecodeServerData:
        return "The data from the server can not be decoded";
    case RecordErrorKind::cantDecodeInternalProperties:
        return the + "'s data can not be decoded";
    case RecordErrorKind::cantDecodeProperties:
        return the + "'s settings can not be decoded";
    case RecordErrorKind::inconsistentData:
        return the + " data is invalid";
    }
    return {};
}

} // namespace vitrane::core
