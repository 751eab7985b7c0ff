#pragma once
// Whole-buffer reads and writes on a file descriptor: short counts and interrupted calls are
// carried on until every byte has moved.

#include <cstddef>

namespace pixolet {

// False when the descriptor fails or reaches its end before size bytes.
bool ReadFully(int fd, void* data, size_t size);
bool WriteFully(int fd, const void* data, size_t size);

}  // namespace pixolet
