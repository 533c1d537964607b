#include "foundation/network/Parameters.h"

#include <boost/json/object.hpp>

namespace foundation::network {

Parameters::Parameters()
    : object_(std::make_shared<const boost::json::object>())
{
}

Parameters::Parameters(boost::json::object object)
    : object_(std::make_shared<const boost::json::object>(std::move(object)))
{
}

Parameters::Parameters(const std::map<std::string, std::string>& texts)
{
    boost::json::object object;
    for (const auto& [key, value] : texts)
        object[key] = value;
    object_ = std::make_shared<const boost::json::object>(std::move(object));
}

bool Parameters::empty() const
{
    return object_->empty();
}

std::size_t Parameters::size() const
{
    return object_->size();
}

} // namespace foundation::network
