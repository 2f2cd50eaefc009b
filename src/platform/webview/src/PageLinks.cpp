/*
 * Decides what a link of a page may do: exit, close, open a game by its package name, go to the
 * browser, or be refused with a reason. ClassifyLink first tests the characters as written, then
 * matches calls under the plug-in's own scheme, and only what is left is resolved against the
 * page's address and put to web::Links::Check. It only returns a verdict; nothing is opened here
 * and no state is kept.
 */
#include "webview/PageLinks.h"
#include "core/Utf8.h"

#include <cctype>

#include "web/Links.h"
#include "webview/HtmlPage.h"

namespace eng::webview {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

PageLink Refuse(std::string reason) { return {LinkAction::Refused, {}, std::move(reason)}; }

// Characters a shell would act on. Links never reach a shell (the opener gets an argument
// vector), but a page that writes them in a link is not one to trust with the browser.
constexpr std::string_view kShellCharacters = ";|`$<>\\\"'(){}*!";

}  // namespace

const char* LinkActionName(LinkAction a) {
  switch (a) {
    case LinkAction::Refused: return "refused";
    case LinkAction::Close: return "close";
    case LinkAction::Exit: return "exit";
    case LinkAction::OpenGame: return "open";
    case LinkAction::Browser: return "browser";
  }
  // Reached only by a value outside the enumerators, which then reads as refused.
  return "refused";
}

bool IsPackageName(std::string_view s) {
  if (s.empty() || s.size() > 255) return false;
  int words = 0;
  size_t i = 0;
  // The bound includes size() so that the empty word after a final dot is seen: "a.b." is refused,
  // while "a.b_1" passes with two words.
  while (i <= s.size()) {
    size_t j = s.find('.', i);
    if (j == std::string_view::npos) j = s.size();
    const std::string_view w = s.substr(i, j - i);
    if (w.empty() || !std::isalpha(static_cast<unsigned char>(w[0]))) return false;
    for (char c : w)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    ++words;
    i = j + 1;
  }
  return words >= 2;
}

PageLink ClassifyLink(std::string_view written, const std::string& base, std::string_view scheme) {
  const std::string_view href = Trim(written);
  if (href.empty()) return Refuse("the link has no address");
  if (href.front() == '#') return Refuse("a link inside the page");
  // The cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and count
  // as control characters.
  for (char c : href)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') return Refuse("a space or control character");
  for (char c : href)
    if (kShellCharacters.find(c) != std::string_view::npos)
      return Refuse(std::string("the shell character '") + c + "'");
  const std::string own = AsciiLower(scheme) + "://";
  // The scheme matches in either case, but the call after it must be in lower case.
  if (AsciiLower(href.substr(0, own.size())) == own) {
    const std::string_view call = href.substr(own.size());
    if (call == "exit" || call == "exit/") return {LinkAction::Exit, {}, {}};
    if (call == "close" || call == "close/") return {LinkAction::Close, {}, {}};
    constexpr std::string_view kOpen = "open?id=";
    if (call.substr(0, kOpen.size()) == kOpen) {
      // Everything after "id=" has to be the name, so "a.b&x=1" is refused for its '&'.
      const std::string_view package = call.substr(kOpen.size());
      if (!IsPackageName(package)) return Refuse("not a package name: " + std::string(package));
      return {LinkAction::OpenGame, std::string(package), {}};
    }
    return Refuse("the plug-in has no call \"" + std::string(call) + "\"");
  }
  const std::string url = ResolveUrl(base, std::string(href));
  const size_t colon = url.find(':');
  const std::string urlScheme = colon == std::string::npos ? "" : AsciiLower(url.substr(0, colon));
  // Tested on the resolved address, so a relative link takes the scheme of its page and one in a
  // local page is refused.
  if (urlScheme != "http" && urlScheme != "https")
    return Refuse(urlScheme.empty() ? "no scheme" : "the " + urlScheme + ": scheme is not opened");
  std::string why;
  if (!web::Links::Check(url, &why)) return Refuse(why);
  return {LinkAction::Browser, url, {}};
}

}  // namespace eng::webview
