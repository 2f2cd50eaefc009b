#pragma once
// Reading JSON text that came from outside (data files, script values). Writing or comparing a
// value recurses once a level, so every reader refuses text nested deeper than kMaxJsonDepth
// lists or objects instead of letting a later dump overflow the stack.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

constexpr int kMaxJsonDepth = 64;

enum class JsonRead { Ok, NotJson, TooDeep };

// On Ok `out` holds the value; otherwise `error` (when given) says why. Comments are allowed when
// asked for (the data files use them).
JsonRead ReadJson(std::string_view text, nlohmann::json& out, std::string* error = nullptr, bool allowComments = false);

// Text of a value that is always valid JSON: strings and keys that are not valid UTF-8 come out
// with U+FFFD for the bad bytes instead of the writer throwing.
std::string JsonToText(const nlohmann::json& value, int indent = -1);

}  // namespace eng
