#pragma once
// TFormImageProp: the image-properties dialog ("Image Properties"): the "General" page with a
// preview, the "EXIF Metadata", "IPTC Metadata" and "Comment Metadata" pages (shown only when
// the file has such data), and the "Histogram" page (colour space, plane, the plane's
// histogram and the number of distinct colours). Created once on first use and kept; every call
// refills every control. User-interface thread only.

#include <QDialog>
#include <filesystem>

#include "platform/graphics/Bitmap.h"
#include "tools/properties/ImagePropReport.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QHBoxLayout;

namespace pixolet {

class TFormImageProp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormImageProp(QWidget* parent = nullptr);

  // Fills every control for the file; the "General" page becomes the current one.
  void Fill(const std::filesystem::path& file);
  // Chooses a colour space (0 RGB, 1 HSV, 2 HLS, 3 CMYK): its planes, the first selected.
  void ChooseColorSpace(int space);
  // Chooses the n-th plane of the colour space and draws its histogram.
  void ChoosePlane(int index);
  // The plane code of the drawn histogram (14 before a plane is chosen).
  int PlaneCode() const { return planeCode_; }

  QTabWidget* Pages() const { return pages_; }
  QTreeWidget* ExifList() const { return exif_; }
  QTreeWidget* IptcList() const { return iptc_; }
  QPlainTextEdit* CommentMemo() const { return comment_; }
  QLabel* Histogram() const { return histogram_; }
  QLabel* LabelAttributes() const { return attributes_; }
  QLabel* LabelUniqueColors() const { return uniqueColors_; }
  QGroupBox* PlaneGroup() const { return planeBox_; }

 private:
  QWidget* MakeGeneralPage();
  QWidget* MakeHistogramPage();
  QTreeWidget* MakeList(const char* name);
  void FillGeneral(const TImagePropReport& report);
  void FillMetadata(const TImagePropReport& report);
  void FillHistogram(const TImagePropReport& report);

  QTabWidget* pages_;
  QLabel* preview_ = nullptr;
  QLabel* histogramPreview_ = nullptr;
  QLineEdit* edits_[8] = {};
  QLabel* fileSize_ = nullptr;
  QLabel* createdDate_ = nullptr;
  QLabel* createdTime_ = nullptr;
  QTreeWidget* exif_ = nullptr;
  QTreeWidget* iptc_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  QLabel* attributes_ = nullptr;
  QLabel* uniqueColors_ = nullptr;
  QGroupBox* spaceBox_ = nullptr;
  QGroupBox* planeBox_ = nullptr;
  QHBoxLayout* planeLayout_ = nullptr;
  QButtonGroup* spaces_ = nullptr;
  QButtonGroup* planes_ = nullptr;
  QLabel* histogram_ = nullptr;
  TBitmap source_;  // the histogram's bitmap of the file shown
  int space_ = 0;
  int planeCode_ = 14;
};

// Fills the dialog (made on first use, a child of parent) for the file and shows it modally.
void ShowImageProperties(const std::filesystem::path& file, QWidget* parent);
// The dialog, or nullptr before the first call (for tests).
TFormImageProp* ImagePropertiesDialog();

}  // namespace pixolet
