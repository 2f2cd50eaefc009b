/*
 * Puts the web module within reach of scripts and state dumps. The fetch and link commands call
 * the module's ordinary functions, and DumpWeb writes the offline switch, the transfers in order
 * of id and the link records as JSON. A fetch command succeeds as soon as its arguments are right,
 * so how the transfer ended is read from the dump.
 */
#include "web/WebCommands.h"

#include "WebState.h"
#include "core/ScriptCommands.h"
#include "core/Utf8.h"
#include "web/Links.h"
#include "web/Network.h"
#include "web/Transfer.h"

namespace eng::web {

nlohmann::json DumpWeb() {
  WebState& s = State();
  nlohmann::json requests = nlohmann::json::array();
  for (const TransferRecord& r : TransferRecords()) {
    // Until a transfer is done it is "running", whatever its ok says.
    requests.push_back({{"id", r.id},
                        {"kind", r.kind == TransferKind::Picture ? "picture" : "text"},
                        {"url", r.url},
                        {"state", !r.done ? "running" : r.ok ? "ok" : "failed"},
                        {"httpStatus", r.httpStatus},
                        {"bytes", r.bytes},
                        {"error", r.error}});
  }
  nlohmann::json links = nlohmann::json::array();
  for (const LinkRecord& l : s.links) links.push_back({{"url", l.url}, {"outcome", l.outcome}, {"reason", l.reason}});
  return {{"offline", s.offline}, {"running", s.running.size()}, {"requests", std::move(requests)},
          {"links", std::move(links)}};
}

void RegisterWebCommands() {
  ScriptCommands::Register("fetch", "fetch text|picture URL", [](const std::vector<std::string>& a) {
    if (a.size() != 2 || (a[0] != "text" && a[0] != "picture"))
      return CommandResult::Fail("fetch: expected text|picture URL");
    // The returned pointer may be dropped: the running list owns the transfer until it completes.
    if (a[0] == "text")
      FetchText(a[1]);
    else
      FetchPicture(a[1]);
    return CommandResult::Ok();
  });
  ScriptCommands::Register("link", "link URL", [](const std::vector<std::string>& a) {
    if (a.size() != 1) return CommandResult::Fail("link: expected URL");
    Links::Open(a[0]);  // a refused link is logged and dumped, as in the game
    return CommandResult::Ok();
  });
  StateDump::Register("web", [] { return DumpWeb(); });
}

}  // namespace eng::web
