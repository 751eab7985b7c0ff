#pragma once
// TMemoryBudget: the bytes that decodes on worker threads may hold at once, so that a folder of
// large (or hostile) pictures decoded by a pool of workers cannot exhaust the machine.
//
// A worker reserves the estimated cost of a decode before it allocates anything and holds the
// lease until the decoded picture is freed. Reserve waits while the budget is used up. Requests
// are served in the order they came, so a large one is not overtaken for ever by small ones; a
// request larger than the whole budget runs alone, once nothing else is reserved. A waiting
// Reserve gives up when its cancelled() answers true: owners that cancel call Wake() (without
// holding a lock that cancelled() takes) so that waiters look again. Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace pixolet {

class TMemoryBudget {
 public:
  explicit TMemoryBudget(uint64_t limit);

  // The budget every thumbnail pool of the process shares: 512 MiB or a quarter of the
  // machine's memory, whichever is smaller.
  static TMemoryBudget& Thumbnails();

  // Bytes held until the lease is destroyed (or moved from); an empty lease holds nothing.
  class TLease {
   public:
    TLease() = default;
    TLease(TLease&& other) noexcept;
    TLease& operator=(TLease&& other) noexcept;
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    ~TLease();

    uint64_t Bytes() const { return bytes_; }

   private:
    friend class TMemoryBudget;
    TLease(TMemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void Release();
    TMemoryBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
  };

  // Waits until bytes fit (or nothing else is reserved) and it is this request's turn; nothing
  // when cancelled() became true meanwhile. cancelled() runs under the budget's lock: it must take
  // no lock of its own (read atomics).
  std::optional<TLease> Reserve(uint64_t bytes, const std::function<bool()>& cancelled = {});
  // Lets waiting Reserve calls check their cancelled() again.
  void Wake();

  uint64_t Limit() const { return limit_; }
  uint64_t Used() const;
  // Reserve calls waiting for their turn.
  size_t Waiting() const;

 private:
  void Give(uint64_t bytes);

  const uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t used_ = 0;
  uint64_t nextTicket_ = 0;
  std::deque<uint64_t> queue_;  // tickets of waiting requests, in their order
};

}  // namespace pixolet
