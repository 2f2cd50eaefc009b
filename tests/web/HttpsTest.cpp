/*
 * Fetches the same small file over TLS from two local servers with different certificates and
 * checks which fetches succeed. The three requests are started first and then run together until
 * all are done, after which their results are read.
 */
#include <gtest/gtest.h>

#include "WebFixture.h"

namespace {

using namespace eng::web;
using webtest::MakeCertificate;
using webtest::TestServer;
using webtest::WebTest;

// Certificates are checked: a server's own certificate is refused unless it is trusted, and a
// trusted one must name the host.
TEST_F(WebTest, CertificatesAreChecked) {
  // Made out to the loopback address that the servers are reached by; the other certificate names
  // a host that does not match.
  const auto good = MakeCertificate(server.folder(), "IP:127.0.0.1");
  const auto otherDir = server.folder() / "other";
  std::filesystem::create_directories(otherDir);
  const auto otherHost = MakeCertificate(otherDir, "DNS:elsewhere.invalid");
  TestServer tls(good.certFile, good.keyFile);
  TestServer wrongName(otherHost.certFile, otherHost.keyFile);
  tls.WriteFile("allcomman.xml", "<GameData/>");
  wrongName.WriteFile("allcomman.xml", "<GameData/>");

  FetchOptions trustGood = webtest::Quick(5);
  trustGood.caFile = good.certFile;
  FetchOptions trustOther = webtest::Quick(5);
  // The certificate itself is trusted here, which leaves the wrong name as the reason to refuse.
  trustOther.caFile = otherHost.certFile;
  auto untrusted = FetchText(tls.Url("/files/allcomman.xml"), webtest::Quick(5));
  auto trusted = FetchText(tls.Url("/files/allcomman.xml"), trustGood);
  auto misnamed = FetchText(wrongName.Url("/files/allcomman.xml"), trustOther);
  ASSERT_TRUE(RunUntilDone({untrusted, trusted, misnamed}));
  EXPECT_FALSE(untrusted->ok());
  EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();
  EXPECT_TRUE(trusted->ok()) << trusted->error();
  EXPECT_EQ(trusted->text(), "<GameData/>");
  EXPECT_FALSE(misnamed->ok());
  EXPECT_NE(misnamed->error().find("127.0.0.1"), std::string::npos) << misnamed->error();
}

}  // namespace
