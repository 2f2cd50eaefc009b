#include "core/JsonText.h"

namespace eng {

JsonRead ReadJson(std::string_view text, nlohmann::json& out, std::string* error, bool allowComments) {
  using json = nlohmann::json;
  bool tooDeep = false;
  // The parser itself keeps no call stack per level; the callback only watches how deep it gets
  // and drops what lies below the limit.
  json::parser_callback_t watch = [&tooDeep](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      tooDeep = true;
      return false;
    }
    return !tooDeep;
  };
  json value;
  try {
    value = json::parse(text.begin(), text.end(), watch, true, allowComments);
  } catch (const json::exception& e) {
    if (error) *error = e.what();
    return JsonRead::NotJson;
  }
  if (tooDeep) {
    if (error) *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return JsonRead::TooDeep;
  }
  out = std::move(value);
  return JsonRead::Ok;
}

std::string JsonToText(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
