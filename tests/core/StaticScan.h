#pragma once
// Finds the variables with static storage in C++ source text: static data members, variables at
// namespace scope (also out-of-class member definitions) and function-local statics, and tells
// the constant ones from the mutable ones. The guards of the engine's and the game's statics use
// it; it reads the text only (no preprocessor), which is enough for this project's sources.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace staticscan {

enum class Kind {
  Member,         // declared in a class: `static T x;` or `static inline T x = ...;`
  FileScope,      // defined at namespace scope, including `T C::x = ...;`
  FunctionLocal,  // `static T x` inside a function or a lambda
};

struct Finding {
  Kind kind;
  std::string name;   // the declared name as written ("g_sceneLoads", "SoundsHandler::Instance")
  std::string scope;  // members: the enclosing class, with enclosing classes ("Outer::Inner")
  int line = 0, lastLine = 0;
  bool constant = false;      // constexpr, or const all the way (a `T* const`, not a `const T*`)
  bool inClassInit = false;   // a member initialised in its class
  std::string text;           // the statement, tokens joined by spaces
  std::string comment;        // comments on its lines and the comment block just above
};

struct Token {
  std::string text;
  int line;
};

namespace detail {

inline bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
inline bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
inline bool IsIdentifier(const std::string& t) { return !t.empty() && IsIdentStart(t[0]); }

struct Lexed {
  std::vector<Token> tokens;
  std::map<int, std::string> comments;  // by line
  std::set<int> codeLines;
};

inline Lexed Lex(std::string_view s) {
  Lexed out;
  int line = 1;
  size_t i = 0;
  bool lineStart = true;  // only spaces so far on this line
  auto add = [&](std::string t, int at) {
    out.tokens.push_back({std::move(t), at});
    out.codeLines.insert(at);
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      lineStart = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
      while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          ++line;
          i += 2;
          continue;
        }
        if (s.compare(i, 2, "//") == 0) break;
        ++i;
      }
      continue;
    }
    lineStart = false;
    if (s.compare(i, 2, "//") == 0) {
      size_t e = s.find('\n', i);
      if (e == std::string_view::npos) e = s.size();
      out.comments[line] += std::string(s.substr(i + 2, e - i - 2)) + " ";
      i = e;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) e = s.size();
      for (size_t k = i; k < e; ++k) {
        if (s[k] == '\n') ++line;
        else out.comments[line] += s[k];
      }
      i = e + 2;
      continue;
    }
    if (IsIdentStart(c)) {
      size_t b = i;
      while (i < s.size() && IsIdent(s[i])) ++i;
      std::string word(s.substr(b, i - b));
      // A raw string: R"delim( ... )delim", with an optional encoding prefix.
      if (i < s.size() && s[i] == '"' && !word.empty() && word.back() == 'R' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        size_t open = s.find('(', i);
        std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
        size_t e = s.find(close, open);
        if (e == std::string_view::npos) e = s.size();
        int at = line;
        for (size_t k = i; k < e; ++k)
          if (s[k] == '\n') ++line;
        add("\"\"", at);
        i = e + close.size();
        continue;
      }
      add(std::move(word), line);
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t b = i;
      while (i < s.size() && (IsIdent(s[i]) || s[i] == '.' ||
                              (s[i] == '\'' && i + 1 < s.size() && IsIdent(s[i + 1])) ||
                              ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' ||
                                                                s[i - 1] == 'p' || s[i - 1] == 'P'))))
        ++i;
      add(std::string(s.substr(b, i - b)), line);
      continue;
    }
    if (c == '"' || c == '\'') {
      int at = line;
      ++i;
      while (i < s.size() && s[i] != c) {
        if (s[i] == '\\') ++i;
        else if (s[i] == '\n') ++line;
        ++i;
      }
      ++i;
      add(c == '"' ? "\"\"" : "''", at);
      continue;
    }
    if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0) {
      add(std::string(s.substr(i, 2)), line);
      i += 2;
      continue;
    }
    add(std::string(1, c), line);
    ++i;
  }
  return out;
}

enum class Frame { Namespace, Class, Block };

struct Statement {
  std::vector<Token> tokens;
  bool afterClassBody = false;  // `};` or `} name;` of a class: not a variable of ours
  bool ctorInit = false;        // in a constructor's member initialisers
};

inline bool Has(const std::vector<Token>& t, std::string_view word) {
  for (auto& x : t)
    if (x.text == word) return true;
  return false;
}

// An `=` outside brackets: an initialiser, not a default argument or a lambda's capture.
inline bool HasTopLevelAssign(const std::vector<Token>& t) {
  int depth = 0, angle = 0;
  for (auto& x : t) {
    if (x.text == "(" || x.text == "[") ++depth;
    else if ((x.text == ")" || x.text == "]") && depth > 0) --depth;
    else if (x.text == "<") ++angle;
    else if (x.text == ">" && angle > 0) --angle;
    else if (x.text == "=" && depth == 0 && angle == 0) return true;
  }
  return false;
}

// The declaration's head: its tokens before the initialiser, template arguments and trailing
// array bounds left out.
inline std::vector<Token> Head(const std::vector<Token>& t, bool* initialised) {
  std::vector<Token> head;
  int angle = 0;
  *initialised = false;
  for (auto& x : t) {
    if (angle == 0 && (x.text == "=" || x.text == "{}")) {
      *initialised = true;
      break;
    }
    if (x.text == "<") {
      ++angle;
      continue;
    }
    if (x.text == ">" && angle > 0) {
      --angle;
      continue;
    }
    if (angle > 0) continue;
    head.push_back(x);
  }
  while (!head.empty() && (head.back().text == "]" || head.back().text == "[")) {
    // drop `[ N ]`
    size_t k = head.size();
    while (k > 0 && head[k - 1].text != "[") --k;
    if (k == 0) break;
    head.resize(k - 1);
  }
  return head;
}

inline bool IsConstant(const std::vector<Token>& head) {
  if (Has(head, "constexpr")) return true;
  int lastConst = -1, lastStar = -1;
  for (int k = 0; k < static_cast<int>(head.size()); ++k) {
    if (head[k].text == "const") lastConst = k;
    if (head[k].text == "*") lastStar = k;
    if (head[k].text == "&") return true;  // a reference cannot be pointed elsewhere
  }
  return lastConst >= 0 && lastConst > lastStar;
}

// The declared name at the end of the head ("x" or "C::x"), or "" when the head is no variable.
inline std::string DeclaredName(const std::vector<Token>& head) {
  if (head.size() < 2 || !IsIdentifier(head.back().text)) return "";
  std::string name = head.back().text;
  size_t k = head.size() - 1;
  while (k >= 2 && head[k - 1].text == "::" && IsIdentifier(head[k - 2].text)) {
    name = head[k - 2].text + "::" + name;
    k -= 2;
  }
  if (k == 0) return "";  // no type before the name
  static const std::set<std::string> kNotTypes = {"return", "delete", "throw", "goto", "case", "else", "new"};
  if (kNotTypes.count(head[k - 1].text)) return "";
  return name;
}

}  // namespace detail

// Every variable with static storage declared in `source`.
inline std::vector<Finding> Scan(std::string_view source) {
  using namespace detail;
  Lexed lx = Lex(source);
  struct Level {
    Frame frame;
    std::string className;
    bool endsStatement;  // on closing, the statement around it is over (bodies)
    Statement stmt;
  };
  std::vector<Level> stack{{Frame::Namespace, "", true, {}}};
  std::vector<Finding> out;

  auto commentFor = [&](int first, int last) {
    std::string c;
    for (int l = first - 1; l > 0 && lx.comments.count(l) && !lx.codeLines.count(l); --l) c = lx.comments[l] + c;
    for (int l = first; l <= last; ++l)
      if (lx.comments.count(l)) c += lx.comments[l];
    return c;
  };
  auto classScope = [&] {
    std::string s;
    for (auto& l : stack)
      if (l.frame == Frame::Class) s += (s.empty() ? "" : "::") + l.className;
    return s;
  };

  auto examine = [&](Level& lv) {
    Statement st = std::move(lv.stmt);
    lv.stmt = {};
    if (st.afterClassBody || st.tokens.empty()) return;
    std::vector<Token> t = st.tokens;
    while (!t.empty() && t.front().text == "[") {  // [[attributes]]
      size_t k = 0;
      while (k < t.size() && t[k].text != "]") ++k;
      t.erase(t.begin(), t.begin() + std::min(t.size(), k + 2));
    }
    if (t.empty()) return;
    static const std::set<std::string> kSkip = {"using", "typedef", "template", "namespace", "static_assert", "friend",
                                                "extern", "class", "struct", "union", "enum", "return", "asm"};
    if (kSkip.count(t.front().text)) return;
    Finding f;
    if (lv.frame == Frame::Block) {
      bool isStatic = false;
      for (auto& x : t) {
        if (x.text == "=" || x.text == "(" || x.text == "{}") break;
        if (x.text == "static" || x.text == "thread_local") isStatic = true;
      }
      if (!isStatic) return;
      f.kind = Kind::FunctionLocal;
    } else if (lv.frame == Frame::Class) {
      bool isStatic = false;
      for (auto& x : t) {
        if (x.text == "=" || x.text == "(") break;
        if (x.text == "static") isStatic = true;
      }
      if (!isStatic) return;
      f.kind = Kind::Member;
      f.scope = classScope();
    } else {
      f.kind = Kind::FileScope;
    }
    bool initialised = false;
    std::vector<Token> head = Head(t, &initialised);
    if (Has(head, "operator") || Has(head, "(")) return;  // a function
    f.name = DeclaredName(head);
    if (f.name.empty()) return;
    f.constant = IsConstant(head);
    f.inClassInit = f.kind == Kind::Member && initialised;
    f.line = t.front().line;
    f.lastLine = t.back().line;
    for (auto& x : t) f.text += (f.text.empty() ? "" : " ") + x.text;
    f.comment = commentFor(f.line, f.lastLine);
    out.push_back(std::move(f));
  };

  for (size_t i = 0; i < lx.tokens.size(); ++i) {
    const Token& tok = lx.tokens[i];
    Level& lv = stack.back();
    std::vector<Token>& t = lv.stmt.tokens;
    if (tok.text == "{") {
      Level next{Frame::Block, "", true, {}};
      const bool hasAssign = HasTopLevelAssign(t);
      int parens = 0;
      for (auto& x : t) parens += x.text == "(" ? 1 : x.text == ")" ? -1 : 0;
      if (parens > 0) {
        next.endsStatement = false;  // a braced argument or a lambda passed to a call
      } else if (lv.frame == Frame::Block) {
        // An initialiser or a lambda inside a declaration keeps the statement going; the body of
        // an `if`, a loop or a plain block ends it.
        static const std::set<std::string> kControl = {"if", "else", "for", "while", "do", "switch", "try", "catch"};
        const std::string first = t.empty() ? "" : t.front().text;
        next.endsStatement = !(first == "static" || first == "thread_local" || first == "return" ||
                               (hasAssign && !kControl.count(first)));
      } else if (!t.empty() && (t.front().text == "namespace" || Has(t, "namespace") ||
                                (t.front().text == "extern" && t.size() >= 2 && t[1].text == "\"\""))) {
        next.frame = Frame::Namespace;
      } else if (Has(t, "enum") && !hasAssign) {
        next.frame = Frame::Block;  // enumerators
      } else if (Has(t, "operator")) {
        next.frame = Frame::Block;  // an operator's body, `operator=` included
      } else if (hasAssign) {
        next.endsStatement = false;  // a braced initialiser or a lambda in one
      } else if (lv.stmt.ctorInit) {
        next.endsStatement = !(i > 0 && (IsIdentifier(lx.tokens[i - 1].text) || lx.tokens[i - 1].text == ">"));
      } else if (Has(t, "(")) {
        next.frame = Frame::Block;  // a function body
      } else if (Has(t, "class") || Has(t, "struct") || Has(t, "union")) {
        next.frame = Frame::Class;
        for (size_t k = 0; k + 1 < t.size(); ++k)
          if ((t[k].text == "class" || t[k].text == "struct" || t[k].text == "union") && IsIdentifier(t[k + 1].text))
            next.className = t[k + 1].text;
      } else {
        next.endsStatement = false;  // `T x{...}`
      }
      stack.push_back(std::move(next));
      continue;
    }
    if (tok.text == "}") {
      if (stack.size() == 1) continue;  // unbalanced: ignore
      Level closed = std::move(stack.back());
      stack.pop_back();
      Level& outer = stack.back();
      if (closed.frame == Frame::Class) {
        outer.stmt = {};
        outer.stmt.afterClassBody = true;
      } else if (closed.endsStatement) {
        outer.stmt = {};
      } else {
        outer.stmt.tokens.push_back({"{}", tok.line});
      }
      continue;
    }
    if (tok.text == ";") {
      examine(lv);
      continue;
    }
    if (tok.text == ":" && lv.frame != Frame::Block) {
      if (lv.frame == Frame::Class && t.size() == 1 &&
          (t[0].text == "public" || t[0].text == "private" || t[0].text == "protected")) {
        t.clear();
        continue;
      }
      if (!t.empty() && t.back().text == ")" && !HasTopLevelAssign(t)) lv.stmt.ctorInit = true;
    }
    t.push_back(tok);
  }
  return out;
}

// The game's and the engine's sources: every .h and .cpp under `dir`, relative to `root`.
inline std::vector<std::string> SourcesUnder(const std::filesystem::path& root, const std::string& dir) {
  std::vector<std::string> files;
  std::filesystem::path d = root / dir;
  if (std::filesystem::is_regular_file(d)) return {dir};
  if (!std::filesystem::is_directory(d)) return files;
  for (auto& e : std::filesystem::recursive_directory_iterator(d)) {
    if (!e.is_regular_file()) continue;
    auto ext = e.path().extension();
    if (ext == ".h" || ext == ".cpp") files.push_back(std::filesystem::relative(e.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The reason given by a `// process-wide: why` comment, or "" when there is none.
inline std::string ProcessWideReason(const Finding& f) {
  const std::string marker = "process-wide:";
  size_t at = f.comment.find(marker);
  if (at == std::string::npos) return "";
  std::string why = f.comment.substr(at + marker.size());
  size_t b = why.find_first_not_of(" \t");
  return b == std::string::npos ? "" : why.substr(b);
}

}  // namespace staticscan
