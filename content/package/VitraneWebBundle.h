#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// The manifest of a bundle of web content and its named routes. Plain texts: nothing here
// parses the version, locale or device type.
struct VitraneWebBundle {
    struct Route {
        // "routeName"
        std::string name;
        // "route"; a route is identified by its path.
        std::string path;

        const std::string& id() const { return path; }

        bool operator==(const Route&) const = default;
        std::size_t hash() const;

        static const foundation::coding::RecordCoding<Route>& coding();
    };

    std::string name;
    std::string title;
    std::string description;
    std::string version;
    std::string locale;
    // "bundleRoot"
    std::string bundleRootDirectory;
    std::string deviceType;
    // Absent (no "routes", or null) differs from an empty list.
    std::optional<std::vector<Route>> routes;

    bool operator==(const VitraneWebBundle&) const = default;
    std::size_t hash() const;

    // Every text required; "routes" optional, each route with both its keys.
    static const foundation::coding::RecordCoding<VitraneWebBundle>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::VitraneWebBundle> {
    std::size_t operator()(const vitrane::core::VitraneWebBundle& bundle) const { return bundle.hash(); }
};
template <> struct std::hash<vitrane::core::VitraneWebBundle::Route> {
    std::size_t operator()(const vitrane::core::VitraneWebBundle::Route& route) const { return route.hash(); }
};
