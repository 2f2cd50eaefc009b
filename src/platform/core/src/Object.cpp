/*
 * Default construction takes the next id from an atomic counter that starts at 1, so concurrent
 * constructions get different ids.
 */
#include "core/Object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId.fetch_add(1)) {}

}  // namespace eng
