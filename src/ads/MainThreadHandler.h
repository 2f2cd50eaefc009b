#pragma once
// The ad SDKs answer on threads of their own; the game's handlers set plain flags and may change
// pages or scenes, so they run on the main thread only. OnMainThread wraps a handler so that a
// call from any thread posts it to the engine's main-thread queue: it runs at the start of the
// next frame, and not at all once `owner` has been destroyed.
#include <functional>

#include "core/Component.h"
#include "core/Engine.h"
#include "core/Object.h"

inline std::function<void()> OnMainThread(eng::Component* owner, std::function<void()> handler) {
  eng::MainThreadQueue* queue = &eng::Engine::Get().mainThread();
  eng::Ref<eng::Component> ref(owner);
  return [queue, ref, handler = std::move(handler)] {
    queue->Post([ref, handler] {
      if (ref) handler();
    });
  };
}

// The same for a handler of one argument, which is copied over.
template <class Arg>
std::function<void(const Arg&)> OnMainThread(eng::Component* owner, std::function<void(const Arg&)> handler) {
  eng::MainThreadQueue* queue = &eng::Engine::Get().mainThread();
  eng::Ref<eng::Component> ref(owner);
  return [queue, ref, handler = std::move(handler)](const Arg& arg) {
    queue->Post([ref, handler, arg] {
      if (ref) handler(arg);
    });
  };
}
