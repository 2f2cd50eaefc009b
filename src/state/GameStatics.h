#pragma once
// The game's statics: every static field of the game (the shared in-memory values, the static
// instance fields by which components find each other) and every mutable value at file scope.
// Each one is declared through GameStatic() where it is defined, which registers it with its
// name, its value at process start and a way to describe it as JSON:
//
//   static inline SoundsHandler* Instance = GameStatic(&Instance, "SoundsHandler::Instance", nullptr);
//   long g_sceneLoads = GameStatic(&g_sceneLoads, "scenes::g_sceneLoads", 0L);
//
// ResetStatics() puts every registered one back to its start value; the "statics" dump section
// and GameStatics::Describe() show them all. A test scans the game's sources and fails for any
// static that is not declared this way, naming its file and line.
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

struct RegisteredStatic {
  std::string name;  // "Class::field", or "namespace::name" at file scope
  std::string file;  // where GameStatic() was called, as the compiler saw it
  unsigned line = 0;
  std::function<void()> reset;
  std::function<nlohmann::json()> describe;
};

class GameStatics {
 public:
  // Refuses (with an error logged) a name that is already registered.
  static bool Register(RegisteredStatic entry);
  static const std::vector<RegisteredStatic>& All();
  // Every registered static by name.
  static nlohmann::json Describe();
  // Resets those defined under a folder of src/ ("gameplay"), or every one when empty.
  static void Reset(std::string_view folder = {});
};

// Puts every static of the game back to its value at process start; test fixtures call it.
void ResetStatics();

// How a value shows in Describe() unless its declaration says otherwise: numbers, booleans and
// strings as they are; enumerations as their number; pointers and callables as true when set
// and null when not; containers (caches) as their number of entries.
template <class T>
nlohmann::json DescribeStatic(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
    return v;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_pointer_v<T>) {
    return v ? nlohmann::json(true) : nlohmann::json(nullptr);
  } else if constexpr (requires { v.size(); }) {
    return v.size();
  } else {
    static_assert(requires { static_cast<bool>(v); }, "give GameStatic() a describe function for this type");
    return static_cast<bool>(v) ? nlohmann::json(true) : nlohmann::json(nullptr);
  }
}

// Describes an enumeration by the name `nameOf` gives it ("" for none: then by its number).
template <class E>
std::function<nlohmann::json(const E&)> ByName(std::string_view (*nameOf)(E)) {
  return [nameOf](const E& e) -> nlohmann::json {
    std::string_view n = nameOf(e);
    if (n.empty()) return static_cast<std::underlying_type_t<E>>(e);
    return std::string(n);
  };
}

// Registers `*field` and returns `initial`, the value to initialise it with.
template <class T>
T GameStatic(T* field, std::string_view name, std::type_identity_t<T> initial,
             std::type_identity_t<std::function<nlohmann::json(const T&)>> describe = nullptr,
             std::source_location where = std::source_location::current()) {
  if (!describe) describe = [](const T& v) { return DescribeStatic(v); };
  GameStatics::Register({std::string(name), where.file_name(), static_cast<unsigned>(where.line()),
                         [field, initial] { *field = initial; }, [field, describe] { return describe(*field); }});
  return initial;
}
