#pragma once
// The animation state a person is put in by its route and its reactions. Values are fixed.
#include <cstdint>
#include <string_view>

enum class eANIMATIONSTATE : int32_t { Idle = 0, Run = 1, Walk = 2, Dead = 3, ShootPlayer = 4, KneeDown = 5 };

// The member's name ("Walk"); "" for a value that is no member.
std::string_view eANIMATIONSTATEName(eANIMATIONSTATE s);
