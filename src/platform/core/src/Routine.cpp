/*
 * Advances coroutines step by step and decides when their waits are over. StepRoutine is the entry
 * point: it steps a nested child before its parent, and a child that finishes lets the parent
 * resume within the same step. Exceptions that escape a routine are logged here.
 */
#include "core/Routine.h"

#include <string>

#include "core/Log.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine stopped by an unknown exception");
  }
}

namespace {

bool WaitOver(const RoutineWait& w) {
  long frame = detail::FrameNow();
  // Except for None, a wait needs a frame later than its recorded one, so even a zero-length timed
  // wait does not end in that frame.
  if (frame <= w.frame && w.kind != RoutineWait::Kind::None) return false;
  switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    // The small tolerance keeps rounding in the clock from costing an extra frame.
    case RoutineWait::Kind::Scaled: return detail::ScaledNow() + 1e-7 >= w.until;
    case RoutineWait::Kind::Realtime: return detail::RealNow() + 1e-7 >= w.until;
    case RoutineWait::Kind::Until: return !w.predicate || w.predicate();
    // StepRoutine handles nested routines before it asks this function.
    case RoutineWait::Kind::Child: return false;
  }
  return true;
}

// Resumes a routine and, when it starts waiting on a nested routine, runs that one too, so that
// code up to the first real wait runs at once.
void ResumeChain(Routine::Handle h) {
  for (;;) {
    h.resume();
    auto& p = h.promise();
    if (p.done || p.wait.kind != RoutineWait::Kind::Child) return;
    // A child that finishes without a real wait sends the loop round again, and the parent may
    // then start another child at once.
    ResumeChain(p.child);
    if (!p.child.promise().done) return;
    p.child = {};
    p.childOwner.reset();
  }
}

}  // namespace

// Returns true while the routine has more to do; a null or finished handle gives false.
bool StepRoutine(Routine::Handle h, bool firstRun) {
  if (!h || h.promise().done) return false;
  auto& p = h.promise();
  if (firstRun) {
    ResumeChain(h);
    return !p.done;
  }
  if (p.wait.kind == RoutineWait::Kind::Child) {
    StepRoutine(p.child, false);
    if (!p.child.promise().done) return true;
    p.child = {};
    p.childOwner.reset();
    ResumeChain(h);
    return !p.done;
  }
  if (WaitOver(p.wait)) ResumeChain(h);
  return !p.done;
}

}  // namespace eng
