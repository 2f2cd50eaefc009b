// UTF-8 checks and the JSON reader's nesting limit: text that came from outside.
#include <gtest/gtest.h>

#include <string>

#include "core/JsonText.h"
#include "core/Utf8.h"

using namespace eng;

namespace {

using namespace std::string_literals;

// Each case goes through the validity check and the escaper, and the escaper's own output has to
// be valid again. In the mixed case only the stray FF becomes the four characters \xFF, while the
// valid two-byte sequences on both sides of it stay as they are.
TEST(Utf8, InvalidBytesAreEscapedOneByOneAndValidTextIsKept) {
  struct Case {
    std::string text;
    bool valid;
    std::string escaped;
  };
  // A hex escape in a C++ literal swallows every hex digit after it, so a byte followed by a
  // letter from a to f needs a split literal. The cases here continue with a space, a backslash, a
  // z or the end.
  for (const Case& c : {
           Case{"plain", true, "plain"},
           Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAF", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAF"},
           Case{"a\xFF", false, "a\\xFF"},
           Case{"\xC0\xAF", false, "\\xC0\\xAF"},                // overlong '/'
           Case{"\xE0\x80\xAF", false, "\\xE0\\x80\\xAF"},       // overlong, three bytes
           Case{"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},       // a surrogate
           Case{"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
           Case{"x\xE2\x82", false, "x\\xE2\\x82"},              // cut short
           Case{"\x80z", false, "\\x80z"},                       // a lone continuation byte
           Case{"\xC3\xA9\xFF\xC3\xA9", false, "\xC3\xA9\\xFF\xC3\xA9"},
       }) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.escaped;
    EXPECT_EQ(EscapeInvalidUtf8(c.text), c.escaped);
    EXPECT_TRUE(IsValidUtf8(EscapeInvalidUtf8(c.text)));
    // By default dump() throws on a string that is not valid UTF-8, so this shows that escaped
    // text can be serialised.
    EXPECT_NO_THROW(nlohmann::json(EscapeInvalidUtf8(c.text)).dump()) << c.escaped;
  }
  // The s suffix keeps the embedded zero byte; as a plain C string the input would end after "b".
  EXPECT_EQ(PrintableText("a\nb\0c\x7F\xFF"s), "a\\x0Ab\\x00c\\x7F\\xFF");
  EXPECT_EQ(JsonToText(nlohmann::json("a\xFF")), "\"a\xEF\xBF\xBD\"");  // U+FFFD, never a throw
}

// Nested(2) gives "[[1]]", and with the object opening and closing strings the same depth gives
// {"a":{"a":1}}.
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(JsonText, NestingPastTheLimitIsRefusedWithoutRecursing) {
  struct Case {
    std::string text;
    JsonRead result;
  };
  // The first two cases sit on either side of the limit, and the third shows that objects count
  // like arrays. At 100000 levels a reader that called itself once per level could run out of
  // stack.
  for (const Case& c : {
           Case{Nested(kMaxJsonDepth), JsonRead::Ok},
           Case{Nested(kMaxJsonDepth + 1), JsonRead::TooDeep},
           Case{Nested(kMaxJsonDepth + 1, "{\"a\":", "}"), JsonRead::TooDeep},
           Case{Nested(100000), JsonRead::TooDeep},
           Case{"[1, 2", JsonRead::NotJson},
           Case{"\"a\xFF\"", JsonRead::NotJson},
       }) {
    // A marker value, so the check further down can tell that a refused text leaves the output
    // alone.
    nlohmann::json out = "untouched";
    std::string error;
    // The message is cut because the deepest case is 200001 characters long.
    EXPECT_EQ(ReadJson(c.text, out, &error), c.result) << c.text.substr(0, 80);
    if (c.result == JsonRead::TooDeep) {
      EXPECT_EQ(error, "nested deeper than 64 levels");
    }
    if (c.result != JsonRead::Ok) {
      EXPECT_EQ(out, "untouched");
    }
  }
  // Comments are accepted only when the fourth argument asks for them; with the default the same
  // text is not JSON. The error pointer may be null.
  nlohmann::json out;
  EXPECT_EQ(ReadJson("// a note\n{\"a\": 1}", out, nullptr, true), JsonRead::Ok);
  EXPECT_EQ(out["a"], 1);
  EXPECT_EQ(ReadJson("// a note\n{\"a\": 1}", out), JsonRead::NotJson);
}

}  // namespace
