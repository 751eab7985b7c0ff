#include "platform/shell/ShellFileNotifier.h"

#include <QCoreApplication>
#include <QEvent>
#include <string>
#include <unordered_map>

#include "platform/shell/ChangeSource.h"

namespace pixolet {

namespace {

// The posted "report the next event" message.
const QEvent::Type kReportEvent = static_cast<QEvent::Type>(QEvent::User + 0x404);

std::string KeyOf(const TShellBufferedEvent& e) {
  Pidl key = ILClone(e.Pidl1.get());
  if (!e.Events.Has(seUpdateDir)) ILRemoveLastID(key.get());
  return std::string(reinterpret_cast<const char*>(key.get()), ILGetSize(key.get()));
}

// A rename into another folder stays whole: merged into one folder's update, the other
// folder would never learn of its new item.
bool TakesPartInMerge(const TShellBufferedEvent& e) {
  if (e.Handled || !IsMergeable(e.Events) || !e.Pidl1) return false;
  if ((e.Events.Has(seRenameItem) || e.Events.Has(seRenameFolder)) && e.Pidl2) {
    Pidl a = ILCloneParent(e.Pidl1.get()), b = ILCloneParent(e.Pidl2.get());
    return ILIsEqual(a.get(), b.get());
  }
  return true;
}

}  // namespace

TShellFileNotifier::TShellFileNotifier(QObject* parent)
    : QObject(parent), source_(std::make_unique<TShellChangeSource>(this)) {
  Register();
  active_ = true;
}

TShellFileNotifier::~TShellFileNotifier() {
  events_.clear();
  source_->Stop();
}

void TShellFileNotifier::Register() {
  source_->Start();
}

void TShellFileNotifier::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active)
    Register();
  else
    source_->Stop();
}

void TShellFileNotifier::Notify(uint32_t eventWord, PCItemIDList pidl1, PCItemIDList pidl2) {
  const TShellEventTypes events = EventWordToTypes(eventWord);
  if (eventWord & SHCNE_UPDATEIMAGE) {
    if (OnShellChange) OnShellChange(this, events, {pidl1, pidl2});
    return;
  }
  auto e = std::make_unique<TShellBufferedEvent>();
  e->Pidl1 = ILClone(pidl1);
  e->Pidl2 = ILClone(pidl2);
  e->Events = events;
  events_.push_back(std::move(e));
  QCoreApplication::postEvent(this, new QEvent(kReportEvent));
}

void TShellFileNotifier::customEvent(QEvent* event) {
  if (event->type() == kReportEvent)
    ReportNext();
  else
    QObject::customEvent(event);
}

void TShellFileNotifier::ReportNext() {
  if (MergeEvents) Merge();
  auto it = events_.begin();
  while (it != events_.end() && (*it)->Handled) ++it;
  if (it == events_.end()) return;
  TShellBufferedEvent* e = it->get();
  e->Handled = true;
  // The list may change while the handler runs (nested loops); the event is found again after.
  struct Remove {
    std::list<std::unique_ptr<TShellBufferedEvent>>& list;
    TShellBufferedEvent* e;
    ~Remove() {
      list.remove_if([this](const auto& p) { return p.get() == e; });
    }
  } remove{events_, e};
  if (OnShellChange) OnShellChange(this, e->Events, {e->Pidl1.get(), e->Pidl2.get()});
}

void TShellFileNotifier::Merge() {
  // The first waiting event of each folder absorbs every later one of the same folder; that is
  // the pairwise pass over the list, done in one sweep.
  std::unordered_map<std::string, TShellBufferedEvent*> first;
  for (auto it = events_.begin(); it != events_.end();) {
    TShellBufferedEvent& f = **it;
    if (!TakesPartInMerge(f)) {
      ++it;
      continue;
    }
    const std::string key = KeyOf(f);
    auto [at, inserted] = first.try_emplace(key, &f);
    if (inserted) {
      ++it;
      continue;
    }
    TShellBufferedEvent& e = *at->second;
    if (!e.Events.Has(seUpdateDir)) {
      e.Pidl1 = ILClone(reinterpret_cast<PCItemIDList>(key.data()));
      e.Pidl2.reset();
      e.Events = TShellEventTypes::Of(seUpdateDir);
    }
    it = events_.erase(it);
  }
}

void TShellFileNotifier::WatchFolder(PCItemIDList absolute) {
  source_->Watch(absolute);
}

void TShellFileNotifier::UnwatchFolder(PCItemIDList absolute) {
  source_->Unwatch(absolute);
}

bool TShellFileNotifier::Watching(PCItemIDList absolute) const {
  return source_->Watching(absolute);
}

}  // namespace pixolet
