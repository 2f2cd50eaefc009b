#pragma once
// One fuzzing run of the script reader and runner: the bytes are a script, run headless for a
// bounded number of frames with an in-memory store. Aborts (so a fuzzer records the input) when
// the driver breaks a promise: a dump that is not valid JSON, a status and exit code that
// disagree, or checking ahead and reading as it goes finding different bad lines. Returns
// whether every line was well formed (the script ran rather than being refused).
#include <cstddef>
#include <cstdint>

bool RunScriptInput(const uint8_t* data, size_t size);
