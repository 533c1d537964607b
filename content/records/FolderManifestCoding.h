#pragma once

// What the manifests of the folder record kinds share, for their sources. A manifest M has
// `int version`, its kind's version field, `foundation::UUID identifier`, the name of its
// properties file as given, and M::defaultPropertiesFileName.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Coding.h"

namespace vitrane::core {

// The properties file to read: the given name when it is a plain file name, else the default (a
// downloaded manifest must not name a path out of its folder).
inline std::string plainPropertiesFileName(const std::string& name, const char* defaultName)
{
    const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
    return plain ? name : defaultName;
}

// "version" and the properties key optional (1 and the default name when absent or null); the
// kind's version key and "identifier" required.
template <typename M>
foundation::coding::RecordCoding<M> folderManifestCoding(
    std::string_view kindVersionKey, int M::*kindVersion, std::string_view propertiesKey, std::string M::*properties)
{
    using namespace foundation::coding;
    return RecordCoding<M>(optional("version",
                               accessor<M>([](const M& m) { return std::optional<int>(m.version); },
                                   [](M& m, std::optional<int> version) { m.version = version.value_or(1); })),
        required(kindVersionKey, kindVersion), required("identifier", &M::identifier),
        optional(propertiesKey,
            accessor<M>([properties](const M& m) { return std::optional<std::string>(m.*properties); },
                [properties](M& m, std::optional<std::string> name) {
                    m.*properties = name.value_or(M::defaultPropertiesFileName);
                })));
}

} // namespace vitrane::core
