#pragma once
// Links that come from the promotion feed or the settings, on their way to the browser. A link
// with a shell metacharacter, or one eng::web::Links would refuse (not http, https or market,
// no host, spaces), is refused here with a log line naming who asked; the rest go to
// AdManager::links.openURL when it is set (the start-up sets it to eng::web::Links::Open), else
// straight to eng::web::Links::Open.
#include <string>
#include <string_view>

// True when `url` may be opened; else false with the reason.
bool PromoLinkAllowed(std::string_view url, std::string* reason);
// Opens `url` for `who` (a component's name, for the log). True when it was handed on.
bool OpenPromoLink(const std::string& url, std::string_view who);
