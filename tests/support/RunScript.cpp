// Runs one automation script with the real program, headless, in a data folder of its own, and
// exits as the program did. The seed is pinned so that the spread of every shot, and so each
// script's outcome, repeats.
// Usage: run_script [SNIPER] SCRIPT
#include <cstdio>
#include <iostream>

#include "ProgramRunner.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: " << argv[0] << " [SNIPER] SCRIPT\n";
    return 2;
  }
  support::ProgramRunner runner(argc == 3 ? argv[1] : support::SniperPath());
  support::ProgramResult r = runner.RunScriptFile(argv[argc - 1]);
  std::fwrite(r.output.data(), 1, r.output.size(), stdout);
  if (r.signal) {
    std::cerr << "run_script: the program was ended by signal " << r.signal << "\n";
    return 128 + r.signal;
  }
  return r.exitCode < 0 ? 1 : r.exitCode;
}
