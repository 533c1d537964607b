#include "content/components/ComponentManifest.h"

#include <optional>

#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::string ComponentManifest::propertiesFileName() const
{
    const bool plain = !componentProperties.empty() && componentProperties != "." && componentProperties != ".."
        && componentProperties.find('/') == std::string::npos && componentProperties.find('\0') == std::string::npos;
    return plain ? componentProperties : defaultPropertiesFileName;
}

const foundation::coding::RecordCoding<ComponentManifest>& ComponentManifest::coding()
{
    using namespace foundation::coding;
    using M = ComponentManifest;
    static const RecordCoding<M> table(
        optional("version",
            accessor<M>([](const M& m) { return std::optional<int>(m.version); },
                [](M& m, std::optional<int> version) { m.version = version.value_or(1); })),
        required("componentVersion", &M::componentVersion), required("identifier", &M::identifier),
        optional("componentProperties",
            accessor<M>([](const M& m) { return std::optional<std::string>(m.componentProperties); },
                [](M& m, std::optional<std::string> name) {
                    m.componentProperties = name.value_or(defaultPropertiesFileName);
                })));
    return table;
}

} // namespace vitrane::core
