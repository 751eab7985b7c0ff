/*
 * Caps the bytes that concurrent decodes may hold, handing out leases in arrival order. Reserve
 * takes a ticket, waits on one condition variable until its ticket is at the queue's front and the
 * bytes fit, then adds them to used_. A TLease returns its bytes through Give when destroyed or
 * overwritten by a move, which wakes the waiters. Cancellation is polled only when the condition
 * variable wakes, hence Wake.
 */
#include "browse/scan/MemoryBudget.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace pixolet {

namespace {

uint64_t ThumbnailLimit() {
  constexpr uint64_t kMost = uint64_t{512} << 20;
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kMost;
  // Example: with 8 GiB installed a quarter is 2 GiB, so the limit is 512 MiB; with 1 GiB it is
  // 256 MiB.
  return std::min(kMost, static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4);
}

}  // namespace

TMemoryBudget::TMemoryBudget(uint64_t limit) : limit_(limit) {}

TMemoryBudget& TMemoryBudget::Thumbnails() {
  static TMemoryBudget budget(ThumbnailLimit());
  return budget;
}

std::optional<TMemoryBudget::TLease> TMemoryBudget::Reserve(
    uint64_t bytes, const std::function<bool()>& cancelled) {
  std::unique_lock lock(mutex_);
  const uint64_t ticket = nextTicket_++;
  queue_.push_back(ticket);
  for (;;) {
    if (cancelled && cancelled()) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
      changed_.notify_all();  // the next one may be first now
      return std::nullopt;
    }
    // The min keeps the subtraction from wrapping when a lone oversized lease pushed used_ past
    // limit_. Example: limit 512 MiB, used 500 MiB, a 20 MiB request waits; with nothing used, a
    // 600 MiB request goes through.
    if (queue_.front() == ticket && (used_ == 0 || bytes <= limit_ - std::min(used_, limit_)))
      break;
    changed_.wait(lock);
  }
  queue_.pop_front();
  used_ += bytes;
  // Needed because waiters behind this ticket only ever wake on a notify.
  changed_.notify_all();  // the next one in line may fit too
  return TLease(this, bytes);
}

void TMemoryBudget::Wake() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

uint64_t TMemoryBudget::Used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

size_t TMemoryBudget::Waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void TMemoryBudget::Give(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  used_ -= bytes;
  changed_.notify_all();
}

// The source ends empty, so its destructor gives nothing back twice.
TMemoryBudget::TLease::TLease(TLease&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

TMemoryBudget::TLease& TMemoryBudget::TLease::operator=(TLease&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

TMemoryBudget::TLease::~TLease() {
  Release();
}

// Zeroing after giving makes a second Release (move-assign, then destructor) a no-op.
void TMemoryBudget::TLease::Release() {
  if (budget_) budget_->Give(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
}

}  // namespace pixolet
