#pragma once
// What a link pressed on a page does. The plug-in's own scheme calls back into the game
// (SCHEME://exit, SCHEME://close, SCHEME://open?id=PACKAGE); http and https links go to the
// system browser; everything else (javascript:, file:, data:, other schemes, another call of the
// plug-in's scheme, a link with a shell metacharacter) is refused with its reason.
#include <string>
#include <string_view>

namespace eng::webview {

enum class LinkAction { Refused, Close, Exit, OpenGame, Browser };
const char* LinkActionName(LinkAction a);  // "refused", "close", "exit", "open", "browser"

struct PageLink {
  LinkAction action = LinkAction::Refused;
  std::string target;  // the package of OpenGame, the address of Browser
  std::string reason;  // why it was refused
};

// `href` as the page wrote it, resolved against the page's address `base` first.
PageLink ClassifyLink(std::string_view href, const std::string& base, std::string_view scheme);

// A store package name: dot-separated words of letters, digits and '_', each starting with a
// letter, at least two words, at most 255 bytes.
bool IsPackageName(std::string_view s);

}  // namespace eng::webview
