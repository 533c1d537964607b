#include "content/pages/PageManifest.h"

#include <optional>

#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::string PageManifest::propertiesFileName() const
{
    const bool plain = !pageProperties.empty() && pageProperties != "." && pageProperties != ".."
        && pageProperties.find('/') == std::string::npos && pageProperties.find('\0') == std::string::npos;
    return plain ? pageProperties : defaultPropertiesFileName;
}

const foundation::coding::RecordCoding<PageManifest>& PageManifest::coding()
{
    using namespace foundation::coding;
    using M = PageManifest;
    static const RecordCoding<M> table(
        optional("version",
            accessor<M>([](const M& m) { return std::optional<int>(m.version); },
                [](M& m, std::optional<int> version) { m.version = version.value_or(1); })),
        required("pageVersion", &M::pageVersion), required("identifier", &M::identifier),
        optional("pageProperties",
            accessor<M>([](const M& m) { return std::optional<std::string>(m.pageProperties); },
                [](M& m, std::optional<std::string> name) {
                    m.pageProperties = name.value_or(defaultPropertiesFileName);
                })));
    return table;
}

} // namespace vitrane::core
