/*
 * Judges from the kernel's routing tables whether this machine has a way out to a network, without
 * sending anything. Reachable reads the two /proc tables and hands their text to HasRoute, which
 * goes through it line by line and stops at the first usable route. The offline switch is kept in
 * the engine's WebState, and when it is set Reachable answers before it opens a file.
 */
#include "web/Network.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "WebState.h"

namespace eng::web {

namespace {

constexpr unsigned long kRouteUp = 0x1;
constexpr unsigned long kRouteReject = 0x200;
constexpr unsigned long kRouteLocal = 0x80000000ul;  // IPv6: an address of this machine

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string f; in >> f;) out.push_back(f);
  return out;
}

std::optional<unsigned long> Hex(const std::string& s) {
  // Eight hex digits are 32 bits, so the sum below cannot overflow.
  if (s.empty() || s.size() > 8) return std::nullopt;
  unsigned long v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned long>(d);
  }
  return v;
}

bool RouteUsable(std::optional<unsigned long> flags, const std::string& device, bool v6) {
  if (!flags || device == "lo") return false;
  if (!(*flags & kRouteUp) || (*flags & kRouteReject)) return false;
  return !(v6 && (*flags & kRouteLocal));
}

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool Network::HasRoute(std::string_view ipv4Routes, std::string_view ipv6Routes) {
  // Iface Destination Gateway Flags ...; the first line names the columns.
  std::istringstream v4{std::string(ipv4Routes)};
  std::string line;
  bool first = true;
  while (std::getline(v4, line)) {
    if (std::exchange(first, false)) continue;
    auto f = Fields(line);
    if (f.size() >= 4 && RouteUsable(Hex(f[3]), f[0], false)) return true;
  }
  // Destination, its prefix length, source, its prefix length, next hop, metric, references,
  // use, flags, device.
  std::istringstream v6{std::string(ipv6Routes)};
  while (std::getline(v6, line)) {
    auto f = Fields(line);
    // The length check also makes the reads of dest[0] to dest[2] below valid.
    if (f.size() < 10 || f[0].size() != 32) continue;
    const std::string& dest = f[0];
    // fe80::/10 leaves the third digit 8 to b: fe80 and febf are link-local, fec0 is not.
    const bool linkLocal = dest.compare(0, 2, "fe") == 0 && (dest[2] >= '8' && dest[2] <= 'b');
    const bool multicast = dest.compare(0, 2, "ff") == 0;
    if (!linkLocal && !multicast && RouteUsable(Hex(f[8]), f[9], true)) return true;
  }
  return false;
}

bool Network::Reachable() {
  if (offline()) return false;
  auto v4 = ReadFile("/proc/net/route");
  auto v6 = ReadFile("/proc/net/ipv6_route");
  if (!v4 && !v6) return true;  // cannot tell: let a download find out
  // A table that could not be read counts as one without routes. The temporary strings live until
  // HasRoute returns, so its views stay valid.
  return HasRoute(v4.value_or(""), v6.value_or(""));
}

bool Network::offline() { return State().offline; }

void Network::SetOffline(bool offline) { State().offline = offline; }

}  // namespace eng::web
