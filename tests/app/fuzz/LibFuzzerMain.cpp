// libFuzzer's entry to the script harness (built with clang when SNIPER_FUZZ is on).
#include "ScriptFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunScriptInput(data, size);
  return 0;
}
