#include "ads/PromoLink.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "web/Links.h"

namespace {

// Characters a shell gives a meaning to. Links never reach a shell, but a feed that carries them
// is not one this game trusts. '&' stays allowed: a store link's query needs it
// ("?id=...&referrer=..."), and the opener gets the link as one argument.
constexpr std::string_view kShellMeta = ";|$`<>\\'\"(){}*!";

}  // namespace

bool PromoLinkAllowed(std::string_view url, std::string* reason) {
  if (const size_t at = url.find_first_of(kShellMeta); at != std::string_view::npos) {
    if (reason) *reason = std::string("has the shell character '") + url[at] + "'";
    return false;
  }
  return eng::web::Links::Check(url, reason);
}

bool OpenPromoLink(const std::string& url, std::string_view who) {
  std::string why;
  if (!PromoLinkAllowed(url, &why)) {
    eng::Log::Warning(std::string(who) + ": link refused: " + url.substr(0, 200) + ": " + why);
    return false;
  }
  if (AdManager::instance && AdManager::instance->links.openURL) {
    AdManager::instance->links.openURL(url);
    return true;
  }
  return eng::web::Links::Open(url);
}
