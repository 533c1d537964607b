#include "foundation/certificates/OIDs.h"

#include "foundation/certificates/DERObject.h"

namespace foundation {

namespace {
// The value of the attribute whose type element this is: the last element beside it.
const std::string* valueBeside(const DERObject& type)
{
    const auto attribute = type.parent.lock();
    if (!attribute || !attribute->children || attribute->children->empty())
        return nullptr;
    return attribute->children->back()->text();
}
} // namespace

const std::string* attributeValue(const DERObject& name, std::string_view oid)
{
    const auto type = name.findOID(oid);
    return type ? valueBeside(*type) : nullptr;
}

std::string distinguishedNameText(const DERObject& name)
{
    std::string text;
    for (const auto& attribute : distinguishedNameAttributes) {
        const auto type = name.findOID(attribute.oid);
        if (!type)
            continue;
        if (!text.empty())
            text += ", ";
        text.append(attribute.representation).append("=");
        const auto* value = valueBeside(*type);
        if (!value)
            continue;
        if (value->find_first_of(",+=\n<>#;\\") != std::string::npos)
            text.append("\"").append(*value).append("\"");
        else
            text += *value;
    }
    return text;
}

} // namespace foundation
