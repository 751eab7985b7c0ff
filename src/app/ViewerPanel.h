#pragma once
// The viewer panel's contents: a nested main window whose centre holds the three viewers (media
// view, document view, zooming image view), one shown at a time, and whose bottom holds the two
// tool strips (image tools, capture tools) as dockable panels. Each viewer is reached through
// TFileViewer; the zooming image view is also the image-tools strip's target.
// User-interface thread only.

#include <QMainWindow>
#include <memory>
#include <string>

class QColor;
class QDockWidget;
class QImage;
class QStackedWidget;

namespace pixolet {

class TCaptureStrip;
class TDocView;
class TDocViewer;
class TImageToolsStrip;
class TMediaViewer;
class TPlayView;
class TZImageView;
class TZoomViewer;

// What the main window asks of a viewer: load a file, or nothing for an empty name.
class TFileViewer {
 public:
  virtual ~TFileViewer() = default;
  virtual void SetFileName(const std::string& path) = 0;
  virtual const std::string& FileName() const = 0;
  // The background: a picture tiled behind the content, or a null image for the plain colour.
  virtual void SetBackground(const QImage& picture) = 0;
  virtual void SetColor(const QColor& color) = 0;
  // Fitting of pictures and video frames to the viewer ("Shrink If Larger", "Stretch If
  // Smaller").
  virtual void SetFitting(bool shrinkIfLarger, bool stretchIfSmaller) = 0;
  virtual QWidget* Widget() = 0;
};

enum class TViewerKind { Image, Media, Document };

class TViewerPanel : public QMainWindow {
  Q_OBJECT
 public:
  explicit TViewerPanel(QWidget* parent = nullptr);
  ~TViewerPanel() override;

  TFileViewer& Viewer(TViewerKind kind);
  // Brings a viewer to the front (the others stay loaded or empty as they are).
  void BringToFront(TViewerKind kind);
  TViewerKind FrontViewer() const;

  QDockWidget* ImageTools() const { return imageTools_; }
  QDockWidget* VideoCapture() const { return videoCapture_; }
  TImageToolsStrip* ImageToolsPages() const { return imageToolsPages_; }
  TCaptureStrip* CaptureControls() const { return captureControls_; }
  TZImageView* ZoomView() const;
  TPlayView* PlayView() const;
  TDocView* DocView() const;

 private:
  QStackedWidget* stack_;
  TFileViewer* viewers_[3];
  std::unique_ptr<TZoomViewer> zoomViewer_;
  std::unique_ptr<TMediaViewer> mediaViewer_;
  std::unique_ptr<TDocViewer> docViewer_;
  QDockWidget* imageTools_;
  QDockWidget* videoCapture_;
  TImageToolsStrip* imageToolsPages_;
  TCaptureStrip* captureControls_;
};

}  // namespace pixolet
