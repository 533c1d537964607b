#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include <boost/json/fwd.hpp>

namespace foundation::network {

// Request parameters: text keys to JSON values (texts, numbers, Booleans, null, lists and
// nested objects), in the order they were made. Copies share the values.
class Parameters {
public:
    Parameters();
    // Include <boost/json/object.hpp> to build the object.
    Parameters(boost::json::object object); // NOLINT: implicit, so an object can be handed over as is
    // Text values.
    Parameters(const std::map<std::string, std::string>& texts); // NOLINT: implicit, as above

    const boost::json::object& object() const { return *object_; }
    bool empty() const;
    std::size_t size() const;

private:
    std::shared_ptr<const boost::json::object> object_;
};

} // namespace foundation::network
