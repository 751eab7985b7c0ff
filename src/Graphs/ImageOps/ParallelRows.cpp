/*
 * Runs a row job over consecutive bands: the calling thread takes band 0 and one jthread runs each
 * other band. ParallelRows picks the band count from a forced setting or the picture size, then
 * hands off to ParallelRowsInBands.
 */
#include "Graphs/ImageOps/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace pixolet {
namespace {

std::atomic<int> forcedThreads{0};

int BandCount(int64_t pixels) {
  if (const int forced = forcedThreads.load(std::memory_order_relaxed); forced > 0) return forced;
  if (pixels < kParallelMinPixels) return 1;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void SetParallelRowsThreads(int threads) {
  forcedThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}

void ParallelRows(int rows, int64_t pixels, const std::function<void(int, int)>& job) {
  if (rows > 0) ParallelRowsInBands(rows, BandCount(pixels), job);
}

void ParallelRowsInBands(int rows, int bands, const std::function<void(int, int)>& job) {
  if (rows <= 0) return;
  // Clamping to rows keeps every band at least one row long.
  bands = std::clamp(bands, 1, rows);
  if (bands == 1) {
    job(0, rows);
    return;
  }
  // Band start, computed in 64 bits so rows * band cannot overflow: 10 rows in 3 bands start at 0,
  // 3 and 6, and the last ends at 10.
  auto first = [rows, bands](int band) { return static_cast<int>(int64_t{rows} * band / bands); };
  std::vector<std::exception_ptr> errors(bands);
  auto run = [&](int band) {
    try {
      job(first(band), first(band + 1));
    } catch (...) {
      errors[band] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(bands - 1);
    for (int band = 1; band < bands; ++band) helpers.emplace_back(run, band);
    run(0);
  }  // the helpers join here
  // Once all helpers have joined, the exception of the lowest-numbered failing band is rethrown
  // and any others are dropped.
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace pixolet
