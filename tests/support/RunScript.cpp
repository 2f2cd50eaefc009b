// Runs one automation script with the real program, headless, in a data folder of its own, and
// exits as the program did. The seed is pinned so that the spread of every shot, and so each
// script's outcome, repeats.
// Usage: run_script [SNIPER] SCRIPT, or run_script SNIPER SCRIPT FLAG... to add program flags
// (such as --dt 0.0085 for another frame rate). The flag --online is the runner's own: the program
// runs without --offline, so it reads the configuration (the bundled one unless --config-host).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " [SNIPER] SCRIPT | SNIPER SCRIPT FLAG...\n";
    return 2;
  }
  const bool namesProgram = argc >= 3;
  support::ProgramRunner runner(namesProgram ? argv[1] : support::SniperPath());
  const char* script = namesProgram ? argv[2] : argv[1];
  std::vector<std::string> flags(argv + (namesProgram ? 3 : 2), argv + argc);
  if (auto online = std::find(flags.begin(), flags.end(), "--online"); online != flags.end()) {
    runner.offline = false;
    flags.erase(online);
  }
  support::ProgramResult r = runner.RunScriptFile(script, flags);
  std::fwrite(r.output.data(), 1, r.output.size(), stdout);
  if (r.signal) {
    std::cerr << "run_script: the program was ended by signal " << r.signal << "\n";
    return 128 + r.signal;
  }
  return r.exitCode < 0 ? 1 : r.exitCode;
}
