#pragma once
// The main window's docking layout: the four dock sites around the thumbnail view (the dock
// areas of the QMainWindow, tags Top 0, Left 1, Right 2, Bottom 3), the three dockable panels
// and the two tool strips of the viewer panel, the site update after a panel is shown, hidden,
// dropped or floated, and the saving and restoring of all of it in the registry sections
// "Panel Folders", "Panel Viewer", "Panel Basket", "Panel Image Tools", "Panel Video Capture" and
// "Dock Sites". User-interface thread only; registry write errors are logged and ignored.

#include <QByteArray>
#include <QObject>
#include <string>
#include <string_view>
#include <vector>

class QDockWidget;
class QMainWindow;

namespace pixolet {

class TViewerPanel;

enum TDockSiteTag { dsTop = 0, dsLeft = 1, dsRight = 2, dsBottom = 3 };
inline constexpr int kDockSiteCount = 4;

// Two upper-case hexadecimal digits per byte.
std::string HexEncode(const QByteArray& bytes);
// Pairs of hexadecimal digits; a trailing single character is ignored; any pair that is not
// hexadecimal makes the whole result empty.
QByteArray HexDecode(std::string_view text);

// The site layout bytes: the panels docked in one site in stacking order, each with whether it
// is tabbed onto the one before and its extent along the stacking direction.
struct TSiteEntry {
  std::string name;
  bool tabbed = false;
  int extent = 0;
};
QByteArray EncodeSiteLayout(const std::vector<TSiteEntry>& entries);
// Empty on any malformed input (unknown version, truncated record).
std::vector<TSiteEntry> DecodeSiteLayout(const QByteArray& bytes);

class TMainLayout : public QObject {
  Q_OBJECT
 public:
  TMainLayout(QMainWindow* window, QDockWidget* folders, QDockWidget* viewer, QDockWidget* basket,
              TViewerPanel* viewerPanel);

  // Start-up: each panel from its section or to its default place, then the four sites, then
  // the site update for each. Run once, before the window is shown.
  void RestoreLayout();
  // At exit: the five panels, then the four sites.
  void SaveLayout();

  // The site a panel is docked in, -1 when floating or not docked.
  int SiteOf(QDockWidget* panel) const;
  int VisibleCount(int tag) const;
  // A site with a visible docked panel is occupied (fixed size, splitter shown); otherwise empty.
  bool SiteOccupied(int tag) const { return VisibleCount(tag) > 0; }
  // The site's depth: the width of the left and right sites, the height of the others.
  int SiteDepth(int tag) const;

  // Site update after a panel of the site was shown (true) or hidden, floated or moved (false).
  void SiteUpdate(int tag, bool becameVisible);

  bool RestorePanelPlacement(QDockWidget* panel, std::string_view section, QMainWindow* host,
                             const std::vector<int>& sites);
  void SavePanelPlacement(QDockWidget* panel, std::string_view section, QMainWindow* host,
                          const std::vector<int>& sites);
  void SaveDockSite(int tag, std::string_view name);
  void RestoreDockSite(int tag, std::string_view name);

 private:
  std::vector<QDockWidget*> PanelsOf(int tag, bool visibleOnly) const;
  void DockDefault(QDockWidget* panel);
  void SetDepth(int tag, int depth);
  void Watch(QDockWidget* panel);
  void PanelChanged(QDockWidget* panel);

  QMainWindow* window_;
  QDockWidget* panels_[3];
  TViewerPanel* viewerPanel_;
  // The depth each site had when last occupied; a site occupied again gets it back (200 the
  // first time).
  int depth_[kDockSiteCount] = {0, 0, 0, 0};
  int lastSite_[3] = {-1, -1, -1};
};

}  // namespace pixolet
