#pragma once
// Whether the network can be reached: true unless the player is offline (--offline, kept on the
// engine) or the machine has no route through an interface other than loopback. Where the route
// tables cannot be read, the network counts as reachable and a download finds out.
#include <string_view>

namespace eng::web {

class Network {
 public:
  static bool Reachable();
  static bool offline();
  static void SetOffline(bool offline);

  // The rule on the text of /proc/net/route and /proc/net/ipv6_route: some route that is up, not
  // a reject route, on an interface other than "lo"; for IPv6 not a local, link-local or
  // multicast one either.
  static bool HasRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);
};

}  // namespace eng::web
