#pragma once
// Splits the rows of a picture over the machine's cores for the image operations.
//
// Each band runs the same code a single thread would, and bands never write to the same row, so
// the result is identical whatever the number of threads. The calling thread takes the first
// band and waits for the others; an exception thrown by a band is rethrown to the caller once
// every band has finished. No Qt.

#include <cstdint>
#include <functional>

namespace pixolet {

// Below this many pixels a picture is done on the calling thread: starting a thread would cost
// more than it saves.
inline constexpr int64_t kParallelMinPixels = int64_t{1} << 18;

// Calls job(first, last) for consecutive bands that together cover rows [0, rows), with at most
// std::thread::hardware_concurrency() bands (one for pictures under kParallelMinPixels).
// pixels is the work of the whole range, usually width x rows.
void ParallelRows(int rows, int64_t pixels, const std::function<void(int first, int last)>& job);

// The same with the caller's number of bands (at most one per row).
void ParallelRowsInBands(int rows, int bands, const std::function<void(int first, int last)>& job);

// For tests and benchmarks: n > 0 makes every later call use exactly n bands (at most one per
// row), whatever the size; 0 restores the automatic choice. Process-wide.
void SetParallelRowsThreads(int threads);

}  // namespace pixolet
