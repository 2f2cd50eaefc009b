/*
 * Decides from the text of the Linux routing tables whether the machine has a way out, and checks
 * the switch that takes an engine offline. HasRoute() is given both tables as strings, so the
 * cases do not depend on the network of the machine that runs them.
 */
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "web/Network.h"

namespace {

using eng::web::Network;

const char* kHeader4 = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The flags are hexadecimal text: bit 1 means up, 2 a gateway, 200 a reject route. So 0003 counts,
// while 0002 is not up and 0201 is up but rejects.
std::string Route4(const char* iface, const char* flags) {
  return std::string(iface) + "\t00000000\t010200C0\t" + flags + "\t0\t0\t0\t00000000\t0\t0\t0\n";
}

// Here the device is the last column, where the IPv4 table has it first.
std::string Route6(const char* dest, const char* flags, const char* dev) {
  return std::string(dest) + " 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 " +
         "00000001 00000000 " + flags + " " + dev + "\n";
}

TEST(Network, ARouteOutThatIsUpMakesItReachable) {
  const char* zero = "00000000000000000000000000000000";
  struct Case {
    const char* what;
    std::string v4, v6;
    bool reachable;
  } cases[] = {
      {"no tables", "", "", false},
      {"a default route on eth0", kHeader4 + Route4("eth0", "0003"), "", true},
      {"a local network without a gateway", kHeader4 + Route4("wlan0", "0001"), "", true},
      {"loopback only", kHeader4 + Route4("lo", "0001"), Route6(zero, "00200200", "lo"), false},
      {"a route that is down", kHeader4 + Route4("eth0", "0002"), "", false},
      {"a reject route", kHeader4 + Route4("eth0", "0201"), "", false},
      {"the header alone", kHeader4, "", false},
      {"an IPv6 default route", kHeader4, Route6(zero, "00000003", "eth0"), true},
      {"IPv6 link-local only", kHeader4, Route6("fe800000000000000000000000000000", "00000001", "eth0"), false},
      {"IPv6 multicast only", kHeader4, Route6("ff000000000000000000000000000000", "00000001", "eth0"), false},
      {"an IPv6 address of this machine", kHeader4, Route6("fd000000000000000000000000000002", "80200001", "eth0"),
       false},
      {"garbage", "nonsense\nmore nonsense here and there\n", "x y z\n", false},
  };
  // One usable route in either table is enough; routes on lo, link-local and multicast ones do not
  // count.
  for (const Case& c : cases) EXPECT_EQ(Network::HasRoute(c.v4, c.v6), c.reachable) << c.what;
}

TEST(Network, OfflineIsKeptOnTheEngine) {
  {
    eng::Engine engine;
    EXPECT_FALSE(Network::offline());
    Network::SetOffline(true);
    // Holds whatever routes the machine has, since the switch overrides them.
    EXPECT_FALSE(Network::Reachable());
  }
  eng::Engine next;
  EXPECT_FALSE(Network::offline()) << "a later engine starts online";
}

}  // namespace
