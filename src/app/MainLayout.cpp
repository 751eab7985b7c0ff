#include "app/MainLayout.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <algorithm>
#include <cmath>

#include "app/ViewerPanel.h"
#include "settings/RegStore.h"

namespace pixolet {

namespace {

constexpr int kDefaultExtent = 200;
constexpr char kSiteVersion = 1;
const char* const kSiteNames[kDockSiteCount] = {"Top", "Left", "Right", "Bottom"};
const char* const kPanelSections[3] = {"Panel Folders", "Panel Viewer", "Panel Basket"};

Qt::DockWidgetArea AreaOf(int tag) {
  static const Qt::DockWidgetArea areas[kDockSiteCount] = {
      Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
      Qt::BottomDockWidgetArea};
  return areas[tag];
}

int TagOf(Qt::DockWidgetArea area) {
  for (int tag = 0; tag < kDockSiteCount; ++tag)
    if (AreaOf(tag) == area) return tag;
  return -1;
}

bool Vertical(int tag) {
  return tag == dsLeft || tag == dsRight;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(const QByteArray& bytes) {
  return bytes.toHex().toUpper().toStdString();
}

QByteArray HexDecode(std::string_view text) {
  QByteArray out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.append(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

QByteArray EncodeSiteLayout(const std::vector<TSiteEntry>& entries) {
  QByteArray out;
  out.append(kSiteVersion);
  out.append(static_cast<char>(std::min<size_t>(entries.size(), 255)));
  for (size_t i = 0; i < entries.size() && i < 255; ++i) {
    const TSiteEntry& e = entries[i];
    const std::string name = e.name.substr(0, 255);
    out.append(static_cast<char>(name.size()));
    out.append(name.data(), static_cast<qsizetype>(name.size()));
    out.append(e.tabbed ? 1 : 0);
    const int extent = std::clamp(e.extent, 0, 0xFFFF);
    out.append(static_cast<char>(extent >> 8));
    out.append(static_cast<char>(extent & 0xFF));
  }
  return out;
}

std::vector<TSiteEntry> DecodeSiteLayout(const QByteArray& bytes) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 2 || bytes[0] != kSiteVersion) return {};
  std::vector<TSiteEntry> entries;
  qsizetype pos = 2;
  for (int n = byte(1); n > 0; --n) {
    if (pos >= bytes.size()) return {};
    const int len = byte(pos++);
    if (bytes.size() - pos < len + 3) return {};
    TSiteEntry e;
    e.name.assign(bytes.constData() + pos, static_cast<size_t>(len));
    pos += len;
    e.tabbed = byte(pos) != 0;
    e.extent = byte(pos + 1) << 8 | byte(pos + 2);
    pos += 3;
    entries.push_back(std::move(e));
  }
  return entries;
}

TMainLayout::TMainLayout(QMainWindow* window, QDockWidget* folders, QDockWidget* viewer,
                         QDockWidget* basket, TViewerPanel* viewerPanel)
    : QObject(window),
      window_(window),
      panels_{folders, viewer, basket},
      viewerPanel_(viewerPanel) {
  for (QDockWidget* p : panels_) {
    p->setAllowedAreas(Qt::AllDockWidgetAreas);
    Watch(p);
  }
  window_->installEventFilter(this);
}

void TMainLayout::Watch(QDockWidget* panel) {
  connect(panel, &QDockWidget::visibilityChanged, this, [this, panel] { PanelChanged(panel); });
  connect(panel, &QDockWidget::dockLocationChanged, this, [this, panel] { PanelChanged(panel); });
  connect(panel, &QDockWidget::topLevelChanged, this, [this, panel] { PanelChanged(panel); });
  panel->installEventFilter(this);
}

bool TMainLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    // The window's layout has placed the docks for the new size by now; the sites take their
    // shares of it.
    if (event->type() == QEvent::Resize && window_->size() != appliedSize_) ApplyShares();
    // A splitter dragged (the window's own mouse events): the user chose the depths that
    // changed.
    if (event->type() == QEvent::MouseButtonPress)
      for (int tag = 0; tag < kDockSiteCount; ++tag) pressDepth_[tag] = SiteDepth(tag);
    if (event->type() == QEvent::MouseButtonRelease) TakeShares();
    return false;
  }
  for (int i = 0; i < 3; ++i)
    if (watched == panels_[i] && event->type() == QEvent::Resize &&
        SiteOf(panels_[i]) == lastSite_[i])
      ownSize_[i] = panels_[i]->size();
  return false;
}

void TMainLayout::PanelChanged(QDockWidget* panel) {
  if (restoring_) return;
  const int index = static_cast<int>(std::find(panels_, panels_ + 3, panel) - panels_);
  const int now = SiteOf(panel), before = lastSite_[index];
  lastSite_[index] = now;
  if (before >= 0 && before != now) SiteUpdate(before, false);
  if (now < 0) return;
  if (now != before && !panel->isHidden() && VisibleCount(now) == 1) {
    // Dropped on an empty site: as deep as the panel was, at most 200.
    const int own = Vertical(now) ? ownSize_[index].width() : ownSize_[index].height();
    SetDepth(now, own > 0 ? std::min(own, kDropDepth) : kDropDepth);
    return;
  }
  SiteUpdate(now, !panel->isHidden());
}

int TMainLayout::SiteOf(QDockWidget* panel) const {
  // A panel not yet added to the window has no area.
  return panel->isFloating() ? -1 : TagOf(window_->dockWidgetArea(panel));
}

std::vector<QDockWidget*> TMainLayout::PanelsOf(int tag, bool visibleOnly) const {
  std::vector<QDockWidget*> list;
  for (QDockWidget* p : panels_)
    if (SiteOf(p) == tag && (!visibleOnly || !p->isHidden())) list.push_back(p);
  // Stacking order: top to bottom in the side sites, left to right in the others.
  std::stable_sort(list.begin(), list.end(), [tag](QDockWidget* a, QDockWidget* b) {
    return Vertical(tag) ? a->y() < b->y() : a->x() < b->x();
  });
  return list;
}

int TMainLayout::VisibleCount(int tag) const {
  return static_cast<int>(PanelsOf(tag, true).size());
}

int TMainLayout::SiteDepth(int tag) const {
  int depth = 0;
  for (QDockWidget* p : PanelsOf(tag, true))
    depth = std::max(depth, Vertical(tag) ? p->width() : p->height());
  return depth;
}

int TMainLayout::Extent(int tag) const {
  return Vertical(tag) ? window_->width() : window_->height();
}

void TMainLayout::ResizeSite(int tag, int depth) {
  const auto visible = PanelsOf(tag, true);
  if (visible.empty()) return;
  QList<QDockWidget*> docks(visible.begin(), visible.end());
  QList<int> sizes(docks.size(), depth);
  window_->resizeDocks(docks, sizes, Vertical(tag) ? Qt::Horizontal : Qt::Vertical);
}

void TMainLayout::SetDepth(int tag, int depth) {
  depth_[tag] = depth;
  // Before the window is shown its size means nothing; the start sets the shares itself.
  if (window_->isVisible() && Extent(tag) > 0) share_[tag] = double(depth) / Extent(tag);
  ResizeSite(tag, depth);
}

int TMainLayout::WantedDepth(int tag) const {
  if (share_[tag] > 0 && Extent(tag) > 0)
    return static_cast<int>(std::lround(share_[tag] * Extent(tag)));
  return depth_[tag] > 0 ? depth_[tag] : kDefaultExtent;
}

void TMainLayout::ApplyShares() {
  appliedSize_ = window_->size();
  for (int tag = 0; tag < kDockSiteCount; ++tag)
    if (share_[tag] > 0 && SiteOccupied(tag)) ResizeSite(tag, WantedDepth(tag));
  if (!firstStart_) return;
  firstStart_ = false;
  QDockWidget* viewer = panels_[1];
  QDockWidget* basket = panels_[2];
  if (SiteOf(viewer) == dsRight && SiteOf(basket) == dsRight && !viewer->isHidden() &&
      !basket->isHidden()) {
    const int height = window_->height();
    window_->resizeDocks({viewer, basket}, {height * 3 / 4, height / 4}, Qt::Vertical);
  }
}

void TMainLayout::TakeShares() {
  for (int tag = 0; tag < kDockSiteCount; ++tag) {
    const int depth = SiteDepth(tag);
    // A site the drag left as it was keeps its share, which its minimum may be holding it from.
    if (depth <= 0 || depth == pressDepth_[tag] || Extent(tag) <= 0) continue;
    depth_[tag] = depth;
    share_[tag] = double(depth) / Extent(tag);
  }
}

void TMainLayout::RestoreShares() {
  const std::string section = "Dock Sites";
  if (!RegSectionExists(section)) {
    firstStart_ = true;
    share_[dsLeft] = kFirstFoldersShare;
    share_[dsRight] = kFirstViewerShare;
    return;
  }
  // Each site was stored with its length along the window: the top site's is the window's
  // width, the left site's its height.
  const int width = RegReadInt(section, "Top Width", 0);
  const int height = RegReadInt(section, "Left Height", 0);
  for (int tag = 0; tag < kDockSiteCount; ++tag) {
    const int extent = Vertical(tag) ? width : height;
    if (extent > 0 && depth_[tag] > 0) share_[tag] = std::min(1.0, double(depth_[tag]) / extent);
  }
}

void TMainLayout::SiteUpdate(int tag, bool becameVisible) {
  const int count = VisibleCount(tag);
  if (count == 0) {
    // The dock area collapses and its splitter goes by itself; a panel hidden in the site keeps
    // its size, which the site gets back when it is occupied again.
    int kept = 0;
    for (QDockWidget* p : PanelsOf(tag, false))
      kept = std::max(kept, Vertical(tag) ? p->width() : p->height());
    if (kept > 0) depth_[tag] = kept;
    return;
  }
  if (becameVisible && count == 1) {
    const int depth = WantedDepth(tag);
    if (share_[tag] > 0)
      ResizeSite(tag, depth);
    else
      SetDepth(tag, depth);
    return;
  }
  // An occupied site remembers its depth for the next time it is occupied.
  if (const int d = SiteDepth(tag); d > 0 && window_->isVisible()) depth_[tag] = d;
}

void TMainLayout::DockDefault(QDockWidget* panel) {
  if (panel == viewerPanel_->ImageTools() || panel == viewerPanel_->VideoCapture()) {
    // One above the other: side by side, neither has the width its controls need.
    viewerPanel_->addDockWidget(Qt::BottomDockWidgetArea, panel, Qt::Vertical);
    return;
  }
  panel->setFloating(false);
  // Viewer and basket share the right site, the viewer above.
  window_->addDockWidget(panel == panels_[0] ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea,
                         panel, Qt::Vertical);
  panel->show();
}

bool TMainLayout::RestorePanelPlacement(QDockWidget* panel, std::string_view section,
                                        QMainWindow* host, const std::vector<int>& sites) {
  if (!RegSectionExists(section)) return false;
  const int top = RegReadInt(section, "Top", kDefaultExtent);
  const int left = RegReadInt(section, "Left", kDefaultExtent);
  const int height = RegReadInt(section, "Height", kDefaultExtent);
  const int width = RegReadInt(section, "Width", kDefaultExtent);
  const int parent = std::min(RegReadInt(section, "Parent", -1), int(sites.size()) - 1);
  const bool visible = RegReadBool(section, "Visible", true);
  if (!RegReadBool(section, "Docked", true)) {
    // A floating panel still belongs to its host, so that it can be docked again.
    DockDefault(panel);
    panel->setMinimumWidth(0);
    panel->setMaximumHeight(QWIDGETSIZE_MAX);
    panel->setFloating(true);
    panel->setGeometry(left, top, width, height);
  } else if (parent >= 0) {
    panel->resize(width, height);
    // The strips stack in the viewer panel; the outer sites keep the area's own direction.
    if (host == viewerPanel_)
      host->addDockWidget(AreaOf(sites[parent]), panel, Qt::Vertical);
    else
      host->addDockWidget(AreaOf(sites[parent]), panel);
  } else {
    // Docked but with no site: where the design puts it.
    DockDefault(panel);
  }
  panel->setVisible(visible);
  return true;
}

void TMainLayout::SavePanelPlacement(QDockWidget* panel, std::string_view section,
                                     QMainWindow* host, const std::vector<int>& sites) {
  const bool floating = panel->isFloating();
  RegWriteBool(section, "Docked", !floating);
  int parent = -1;
  if (!floating) {
    const auto it = std::find(sites.begin(), sites.end(), TagOf(host->dockWidgetArea(panel)));
    if (it != sites.end()) parent = static_cast<int>(it - sites.begin());
  }
  RegWriteInt(section, "Parent", parent);
  // A floating panel is its own window: its geometry is in screen coordinates.
  const QRect r = panel->geometry();
  RegWriteInt(section, "Height", r.height());
  RegWriteInt(section, "Width", r.width());
  RegWriteInt(section, "Top", r.top());
  RegWriteInt(section, "Left", r.left());
  RegWriteBool(section, "Visible", !panel->isHidden());
}

void TMainLayout::SaveDockSite(int tag, std::string_view name) {
  std::vector<TSiteEntry> entries;
  QDockWidget* previous = nullptr;
  for (QDockWidget* p : PanelsOf(tag, false)) {
    TSiteEntry e;
    e.name = p->objectName().toStdString();
    e.tabbed = previous && window_->tabifiedDockWidgets(previous).contains(p);
    e.extent = Vertical(tag) ? p->height() : p->width();
    entries.push_back(std::move(e));
    previous = p;
  }
  const std::string base(name);
  const std::string section = "Dock Sites";
  RegWriteStr(section, base + " Data", HexEncode(EncodeSiteLayout(entries)));
  const int depth = SiteOccupied(tag) ? SiteDepth(tag) : depth_[tag];
  const int length = Vertical(tag) ? window_->height() : window_->width();
  RegWriteInt(section, base + " Width", Vertical(tag) ? depth : length);
  RegWriteInt(section, base + " Height", Vertical(tag) ? length : depth);
}

void TMainLayout::RestoreDockSite(int tag, std::string_view name) {
  const std::string base(name);
  const std::string section = "Dock Sites";
  const std::vector<TSiteEntry> entries =
      DecodeSiteLayout(HexDecode(RegReadStr(section, base + " Data", "")));
  // Re-adding the panels that are already in this site in the stored order; names that are not
  // in the site (moved, unknown) are left out.
  QList<QDockWidget*> stacked;
  QList<int> extents;
  QDockWidget* previous = nullptr;
  for (const TSiteEntry& e : entries) {
    auto* p = window_->findChild<QDockWidget*>(QString::fromStdString(e.name));
    if (!p || std::find(panels_, panels_ + 3, p) == panels_ + 3 || SiteOf(p) != tag) continue;
    if (e.tabbed && previous) {
      window_->tabifyDockWidget(previous, p);
    } else {
      window_->addDockWidget(AreaOf(tag), p, Vertical(tag) ? Qt::Vertical : Qt::Horizontal);
      if (!p->isHidden()) {
        stacked.append(p);
        extents.append(std::max(e.extent, 1));
      }
    }
    previous = p;
  }
  if (stacked.size() > 1)
    window_->resizeDocks(stacked, extents, Vertical(tag) ? Qt::Vertical : Qt::Horizontal);
  const int depth =
      RegReadInt(section, base + (Vertical(tag) ? " Width" : " Height"), kDefaultExtent);
  SetDepth(tag, depth > 0 ? depth : kDefaultExtent);
}

void TMainLayout::RestoreLayout() {
  restoring_ = true;
  const std::vector<int> outer = {dsTop, dsLeft, dsRight, dsBottom};
  for (int i = 0; i < 3; ++i)
    if (!RestorePanelPlacement(panels_[i], kPanelSections[i], window_, outer))
      DockDefault(panels_[i]);
  // The strips' only site is the viewer panel, whose strips dock at its bottom.
  const std::vector<int> inner = {dsBottom};
  for (auto [strip, section] : {std::pair{viewerPanel_->ImageTools(), "Panel Image Tools"},
                                std::pair{viewerPanel_->VideoCapture(), "Panel Video Capture"}})
    if (!RestorePanelPlacement(strip, section, viewerPanel_, inner)) DockDefault(strip);
  for (int tag = 0; tag < kDockSiteCount; ++tag) RestoreDockSite(tag, kSiteNames[tag]);
  restoring_ = false;
  for (int i = 0; i < 3; ++i) lastSite_[i] = SiteOf(panels_[i]);
  RestoreShares();
  for (int tag = 0; tag < kDockSiteCount; ++tag) SiteUpdate(tag, false);
}

void TMainLayout::SaveLayout() {
  const std::vector<int> outer = {dsTop, dsLeft, dsRight, dsBottom};
  for (int i = 0; i < 3; ++i) SavePanelPlacement(panels_[i], kPanelSections[i], window_, outer);
  const std::vector<int> inner = {dsBottom};
  SavePanelPlacement(viewerPanel_->ImageTools(), "Panel Image Tools", viewerPanel_, inner);
  SavePanelPlacement(viewerPanel_->VideoCapture(), "Panel Video Capture", viewerPanel_, inner);
  for (int tag = 0; tag < kDockSiteCount; ++tag) SaveDockSite(tag, kSiteNames[tag]);
}

}  // namespace pixolet
