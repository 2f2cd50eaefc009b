/*
 * Keeps a schedule of reminders in memory, mirrors it to a JSON file and shows the entries that
 * fall due. Loaded() is the way in for the scheduling calls: on first use it reads the file and
 * posts the adding of a service that calls ShowDue about once a second. Schedule, CancelAll and
 * ShowDue change the list and then call Save, which rewrites or removes the file. ListFile goes
 * round all this and parses the file with no engine state.
 */
#include "sdk/notifications/LocalReminders.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Engine.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "render/GLRenderer.h"

namespace eng::sdk {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kCheckEverySeconds = 1.0;
constexpr const char* kFileName = "notifications.json";

json LookToJson(const ReminderLook& l) {
  return json{{"sound", l.sound},         {"vibration", l.vibration}, {"light", l.light},
              {"smallIcon", l.smallIcon}, {"largeIcon", l.largeIcon}, {"ticker", l.ticker},
              {"color", {l.color[0], l.color[1], l.color[2], l.color[3]}}, {"opensApp", l.opensApp}};
}

ReminderLook LookFromJson(const json& j) {
  ReminderLook l;
  if (!j.is_object()) return l;
  l.sound = j.value("sound", true);
  l.vibration = j.value("vibration", true);
  l.light = j.value("light", true);
  l.smallIcon = j.value("smallIcon", "");
  l.largeIcon = j.value("largeIcon", "");
  l.ticker = j.value("ticker", "");
  // A colour counts only as an array of exactly four, and a part that is not a number keeps its
  // default of 1: [0.5, "x", 0, 1] gives 0.5, 1, 0, 1.
  if (auto c = j.find("color"); c != j.end() && c->is_array() && c->size() == 4)
    for (size_t i = 0; i < 4; ++i)
      if ((*c)[i].is_number()) l.color[i] = (*c)[i].get<float>();
  l.opensApp = j.value("opensApp", true);
  return l;
}

json ToJson(const Reminder& r) {
  return json{{"id", r.id}, {"due", Calendar::Format(r.due)}, {"title", r.title}, {"text", r.text},
              {"look", LookToJson(r.look)}};
}

// "" with `out` filled, or why the text is not a schedule.
std::string ParseSchedule(const std::string& text, std::vector<Reminder>& out) {
  json j;
  std::string why;
  if (ReadJson(text, j, &why) != JsonRead::Ok) return why;
  if (!j.is_object() || !j.contains("reminders") || !j["reminders"].is_array()) return "no list of reminders";
  // Filled apart from `out` and moved there at the very end, so one bad entry rejects the whole
  // schedule. If the second of three reminders has id 5 and no "due", the result is "reminder 5
  // has no due time" and `out` is unchanged.
  std::vector<Reminder> list;
  for (const json& e : j["reminders"]) {
    if (!e.is_object()) return "a reminder that is not an object";
    Reminder r;
    auto id = e.find("id");
    if (id == e.end() || !id->is_number_integer() || id->get<int64_t>() < 0) return "a reminder without a valid id";
    r.id = id->get<int64_t>();
    auto due = e.find("due");
    if (due == e.end() || !due->is_string()) return "reminder " + std::to_string(r.id) + " has no due time";
    // Calendar::Parse returns its complaint, and an empty one means r.due was filled.
    if (std::string bad = Calendar::Parse(due->get<std::string>(), r.due); !bad.empty())
      return "reminder " + std::to_string(r.id) + ": " + bad;
    auto title = e.find("title"), body = e.find("text");
    if (title == e.end() || !title->is_string() || body == e.end() || !body->is_string())
      return "reminder " + std::to_string(r.id) + " has no title or text";
    r.title = title->get<std::string>();
    r.text = body->get<std::string>();
    // The look may be missing, unlike the fields above; the reminder then keeps the defaults of
    // ReminderLook.
    if (auto look = e.find("look"); look != e.end()) r.look = LookFromJson(*look);
    list.push_back(std::move(r));
  }
  out = std::move(list);
  return "";
}

// One per engine. `loaded` limits the reading of the file to one attempt, and `notifyTried` does
// the same for starting libnotify. `notifyReady` is true only between notify_init and
// notify_uninit, so the destructor does not close the library a second time after Show has given
// it up.
struct ReminderState {
  bool loaded = false;
  std::vector<Reminder> reminders;
  double nextCheck = 0;
  bool notifyReady = false;
  bool notifyTried = false;
  ~ReminderState() {
    if (notifyReady) notify_uninit();
  }
};

class ReminderPump : public EngineService {
 public:
  void OnFrameEnd() override {
    Engine& e = Engine::Get();
    ReminderState& s = e.ModuleState<ReminderState>();
    // Paced by the engine's real time, while due times are compared with the calendar. A calendar
    // moved forward therefore takes effect at the next check, up to about a second later.
    if (e.realTime() < s.nextCheck) return;
    s.nextCheck = e.realTime() + kCheckEverySeconds;
    LocalReminders::ShowDue();
  }
};

// Without a directory the path stays empty, which Save and Loaded() take as "no file" instead of
// writing to the root directory.
std::string FileIn(const std::string& dir) { return dir.empty() ? std::string() : dir + "/" + kFileName; }

void Save(const ReminderState& s) {
  const std::string path = LocalReminders::FilePath();
  if (path.empty()) return;
  std::error_code ec;
  // An empty schedule is stored as no file at all. Removing a file that is not there sets no
  // error, so cancelling twice logs nothing.
  if (s.reminders.empty()) {
    fs::remove(path, ec);
    if (ec) Log::Error("notifications: cannot remove " + path + " (" + ec.message() + ")");
    return;
  }
  json list = json::array();
  for (const Reminder& r : s.reminders) list.push_back(ToJson(r));
  // Written beside the real file and then renamed over it, so the schedule is replaced in one step
  // instead of being cut short in place. The inner block closes the stream, and so flushes it,
  // before the rename.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << JsonToText(json{{"reminders", list}}, 2) << "\n";
    if (!f) {
      Log::Error("notifications: cannot write " + path + "; the schedule is kept for this run only");
      return;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) Log::Error("notifications: cannot write " + path + " (" + ec.message() + "); the schedule is kept for this run only");
}

ReminderState& Loaded() {
  Engine& e = Engine::Get();
  ReminderState& s = e.ModuleState<ReminderState>();
  if (s.loaded) return s;
  // Set before the file is read, so a bad file is dealt with once and not again at every call.
  s.loaded = true;
  // The pump is added from the main-thread queue, never while the engine walks its services.
  e.mainThread().Post([] {
    Engine& en = Engine::Get();
    // The check keeps a second pump from being added if one is already there by the time the queue
    // runs.
    if (!en.GetService<ReminderPump>()) en.AddService<ReminderPump>();
  });
  const std::string path = LocalReminders::FilePath();
  std::error_code ec;
  // No file is the normal state of an empty schedule, not an error.
  if (path.empty() || !fs::exists(path, ec)) return s;
  std::ifstream f(path);
  std::ostringstream text;
  text << f.rdbuf();
  std::string why = f ? ParseSchedule(text.str(), s.reminders) : "it cannot be read";
  if (!why.empty()) {
    // The unreadable file has to get out of the way, because the next Save would replace or remove
    // whatever has the schedule's name. The seconds in the name keep files set aside at different
    // times apart.
    const std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
    fs::rename(path, aside, ec);
    Log::Error("notifications: the schedule " + path + " is unreadable (" + why + "); moved aside to " + aside +
               ", no reminders scheduled");
    s.reminders.clear();
  }
  return s;
}

// Needs both a renderer service and a display variable that is not empty; DISPLAY set to "" counts
// as unset.
bool DesktopSession() {
  if (!Engine::Get().GetService<GLRenderer>()) return false;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void Show(ReminderState& s, const Reminder& r) {
  if (DesktopSession()) {
    if (!s.notifyTried) {
      s.notifyTried = true;
      // libnotify refuses an empty application name, so "game" is used for a reminder that has
      // only a text.
      s.notifyReady = notify_init(r.title.empty() ? "game" : r.title.c_str());
    }
    if (s.notifyReady) {
      NotifyNotification* n = notify_notification_new(r.title.c_str(), r.text.c_str(), nullptr);
      GError* err = nullptr;
      const bool shown = notify_notification_show(n, &err);
      // The notification is released whether or not it was shown; `err` is read and freed further
      // down, on the failing path.
      g_object_unref(G_OBJECT(n));
      if (shown) {
        Log::Info("notifications: shown " + std::to_string(r.id) + ": " + r.title + ":" + r.text);
        return;
      }
      // Asked once a run: a desktop without a notification service says no every time.
      Log::Warning(std::string("notifications: the desktop cannot show notifications (") +
                   (err ? err->message : "no reason") + "); they are logged from now on");
      if (err) g_error_free(err);
      s.notifyReady = false;
      notify_uninit();
    }
  }
  Log::Info("notifications: no desktop session; would show " + std::to_string(r.id) + ": " + r.title + ":" + r.text);
}

}  // namespace

std::string LocalReminders::FilePath() { return FileIn(Engine::Get().paths().persistentData); }

// The arguments are checked before the schedule is loaded, and nothing is changed until every
// check has passed. A delay of 0 is accepted and comes up at the next check. True means the
// reminder is in the schedule, not that the file was written: Save only logs a failure.
bool LocalReminders::Schedule(int64_t id, std::chrono::seconds delay, const std::string& title, const std::string& text,
                              const ReminderLook& look, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (id < 0) return fail("a reminder's id must not be negative");
  if (delay.count() < 0) return fail("a reminder cannot be due in the past");
  if (title.empty() && text.empty()) return fail("a reminder needs a title or a text");
  ReminderState& s = Loaded();
  for (const Reminder& r : s.reminders)
    if (r.id == id) return fail("reminder " + std::to_string(id) + " is already scheduled");
  const LocalTime due = Calendar::Now() + delay;
  if (!Calendar::InRange(due)) return fail("the due time is past the calendar's range");
  s.reminders.push_back({id, due, title, text, look});
  // Stable, so reminders due at the same moment keep the order in which they were scheduled.
  std::stable_sort(s.reminders.begin(), s.reminders.end(),
                   [](const Reminder& a, const Reminder& b) { return a.due < b.due; });
  Save(s);
  return true;
}

void LocalReminders::CancelAll() {
  // Loading first matters even though the list is emptied: it marks the file as read, so a later
  // call cannot bring the old reminders back.
  ReminderState& s = Loaded();
  s.reminders.clear();
  Save(s);
}

std::vector<Reminder> LocalReminders::Scheduled() { return Loaded().reminders; }

void LocalReminders::ShowDue() {
  ReminderState& s = Loaded();
  const LocalTime now = Calendar::Now();
  std::vector<Reminder> due;
  // Those still to come move to the front and the due ones behind `split`, both in their old
  // order. At 12:00, reminders for 11:59, 12:00 and 12:05 become 12:05 | 11:59, 12:00, so one due
  // exactly now is shown.
  auto split = std::stable_partition(s.reminders.begin(), s.reminders.end(), [now](const Reminder& r) { return r.due > now; });
  // This runs about once a second, and returning here keeps the file from being rewritten each
  // time.
  if (split == s.reminders.end()) return;
  due.assign(split, s.reminders.end());
  s.reminders.erase(split, s.reminders.end());
  // Saved before showing, so reminders already taken from the schedule do not come up again if the
  // run ends while they are being shown.
  Save(s);
  for (const Reminder& r : due) Show(s, r);
}

std::string LocalReminders::ListFile(const std::string& stateDir) {
  const std::string path = FileIn(stateDir);
  std::error_code ec;
  if (!fs::exists(path, ec)) return "none scheduled\n";
  std::ifstream f(path);
  std::ostringstream text;
  text << f.rdbuf();
  std::vector<Reminder> list;
  std::string why = f ? ParseSchedule(text.str(), list) : "it cannot be read";
  if (!why.empty()) return path + " is unreadable (" + why + ")\n";
  if (list.empty()) return "none scheduled\n";
  std::ostringstream out;
  for (const Reminder& r : list) out << r.id << "  " << Calendar::Format(r.due) << "  " << r.title << ":" << r.text << "\n";
  return out.str();
}

json LocalReminders::Describe() {
  json list = json::array();
  // Goes through Loaded(), so a dump may be what first reads the file. The look is left out.
  for (const Reminder& r : Loaded().reminders)
    list.push_back(json{{"id", r.id}, {"due", Calendar::Format(r.due)}, {"title", r.title}, {"text", r.text}});
  return json{{"file", FilePath()}, {"scheduled", list}};
}

void RegisterNotificationsDump() {
  StateDump::Register("notifications", [] { return LocalReminders::Describe(); });
}

}  // namespace eng::sdk
