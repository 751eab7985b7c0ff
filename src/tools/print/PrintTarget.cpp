/*
 * Wraps a paged paint device with one painter whose active state marks a document in progress:
 * Begin starts it, NewPage moves to the next page, End or Abort finishes it, and the destructor
 * ends a painter still active.
 */
#include "tools/print/PrintTarget.h"

#include <stdexcept>

namespace pixolet {

TPrintTarget::TPrintTarget(QPagedPaintDevice& device, std::function<void()> abort,
                           std::function<void()> drop)
    : device_(device), abort_(std::move(abort)), drop_(std::move(drop)) {}

TPrintTarget::~TPrintTarget() {
  if (painter_.isActive()) painter_.end();
}

int TPrintTarget::PageWidth() const {
  return device_.width();
}

int TPrintTarget::PageHeight() const {
  return device_.height();
}

int TPrintTarget::DpiX() const {
  return device_.logicalDpiX();
}

int TPrintTarget::DpiY() const {
  return device_.logicalDpiY();
}

QPainter& TPrintTarget::Begin() {
  // On failure the painter is not active, so Printing stays false and End and Abort do nothing.
  if (!painter_.begin(&device_)) throw std::runtime_error("Printing could not start");
  return painter_;
}

void TPrintTarget::NewPage() {
  device_.newPage();
}

void TPrintTarget::End() {
  if (painter_.isActive()) painter_.end();
}

void TPrintTarget::Abort() {
  if (!painter_.isActive()) return;
  // The abort callback runs while the document is still open; it may end the painter itself, hence
  // the second check.
  if (abort_) abort_();
  if (painter_.isActive()) painter_.end();
  // Drop runs only after the painter has ended.
  if (drop_) drop_();
}

}  // namespace pixolet
