#pragma once
// The main window's docking layout: the four dock sites around the thumbnail view (the dock
// areas of the QMainWindow, tags Top 0, Left 1, Right 2, Bottom 3), the three dockable panels
// and the two tool strips of the viewer panel, the site update after a panel is shown, hidden,
// dropped or floated, and the saving and restoring of all of it in the registry sections
// "Panel Folders", "Panel Viewer", "Panel Basket", "Panel Image Tools", "Panel Video Capture" and
// "Dock Sites". User-interface thread only; registry write errors are logged and ignored.
//
// Each occupied site keeps its depth as a share of the window (of its width for the left and
// right sites, of its height for the others), so that the layout scales with the window: after
// the window was small and is large again, the sites are as large as they were. The share is
// set when a panel is shown or dropped, when the user drags a splitter, and at start (from the
// stored depth and window size, or the first start's proportions).

#include <QByteArray>
#include <QObject>
#include <QSize>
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

  // The site's depth as a share of the window; 0 when it has none yet.
  double Share(int tag) const { return share_[tag]; }

  // The first start's proportions: the folders take a fifth of the window's width, the viewer
  // two fifths; the viewer takes three quarters of its site's height, the basket the rest.
  static constexpr double kFirstFoldersShare = 0.2;
  static constexpr double kFirstViewerShare = 0.4;
  // A panel dropped on an empty site takes its own depth, at most this.
  static constexpr int kDropDepth = 200;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QDockWidget*> PanelsOf(int tag, bool visibleOnly) const;
  void DockDefault(QDockWidget* panel);
  // Sets the site's depth and makes it the site's share of the window.
  void SetDepth(int tag, int depth);
  void ResizeSite(int tag, int depth);
  // What the site's depth is now to be: its share of the window, else the depth it had, else
  // 200.
  int WantedDepth(int tag) const;
  // The window's width for the left and right sites, its height for the others.
  int Extent(int tag) const;
  void ApplyShares();
  // The sites a splitter drag changed take their new depth as their share.
  void TakeShares();
  // Shares from the stored depths and the window size they were stored with.
  void RestoreShares();
  void Watch(QDockWidget* panel);
  void PanelChanged(QDockWidget* panel);

  QMainWindow* window_;
  QDockWidget* panels_[3];
  TViewerPanel* viewerPanel_;
  // The depth each site had when last occupied; a site occupied again gets it back (200 the
  // first time).
  int depth_[kDockSiteCount] = {0, 0, 0, 0};
  double share_[kDockSiteCount] = {0, 0, 0, 0};
  int lastSite_[3] = {-1, -1, -1};
  // Each panel's size where it was before its last move (docked or floating).
  QSize ownSize_[3];
  QSize appliedSize_;
  // The sites' depths when a mouse button went down on the window (a splitter drag begins).
  int pressDepth_[kDockSiteCount] = {0, 0, 0, 0};
  bool firstStart_ = false;
  bool restoring_ = false;
};

}  // namespace pixolet
