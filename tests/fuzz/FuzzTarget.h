#pragma once
// Every fuzz target is one function over untrusted bytes; it must return normally for any
// input (the parser's own errors are expected and caught inside).

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
