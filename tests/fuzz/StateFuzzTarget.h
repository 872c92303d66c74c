#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz input for the processor's state restore (libFuzzer's entry
// point). Aborts when the restore broke its promise: a refused blob must
// leave the saved state byte for byte as it was and raise no reload, and an
// accepted one must leave a "Ferrulo" root whose blob reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// How many inputs so far were accepted as a state (for the loop's summary).
std::size_t acceptedStateFuzzInputs();
