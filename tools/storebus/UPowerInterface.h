#pragma once

// The part of UPower's D-Bus interface the program reads (the device list and each device's power
// properties), as the store bus serves it and as the tests' UPower stand-in does.
namespace tools::storebus {

inline constexpr const char* upowerIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.UPower">
    <method name="EnumerateDevices"><arg type="ao" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.UPower.Device">
    <property name="Type" type="u" access="read"/>
    <property name="PowerSupply" type="b" access="read"/>
    <property name="Energy" type="d" access="read"/>
    <property name="EnergyFull" type="d" access="read"/>
    <property name="EnergyFullDesign" type="d" access="read"/>
    <property name="State" type="u" access="read"/>
    <property name="Online" type="b" access="read"/>
  </interface>
</node>)XML";

} // namespace tools::storebus
