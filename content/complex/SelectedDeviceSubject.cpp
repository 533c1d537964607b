#include "content/complex/SelectedDeviceSubject.h"

namespace vitrane::core {

const platform::CurrentValueSubject<std::optional<std::string>>& globallySelectedDeviceSubject()
{
    static const platform::CurrentValueSubject<std::optional<std::string>> subject(std::nullopt);
    return subject;
}

} // namespace vitrane::core
