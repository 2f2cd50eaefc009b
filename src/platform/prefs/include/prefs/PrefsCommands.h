#pragma once
// Automation-driver command and dump section of the preferences store.
//   savefault REASON...    every save fails with REASON (as a full disk would), until
//   savefault off          saving works again
// Dump section "prefsSave": {"unsaved": changes not on disk, "problem": why the last save failed}.
namespace eng {

// Registers the command and the dump section; the program calls it once.
void RegisterPrefsCommands();

}  // namespace eng
