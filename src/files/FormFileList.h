#pragma once
// TFormFileList: the "Create File List" dialog. One page "File List": the target file with a
// browse button, the format, the options (details, title) and the link type of HTML lists. The
// controls follow the format; the settings are read each time it is shown (Prepare) and written
// when "&Build" confirms. Created on first use and kept. User-interface thread only.

#include <QDialog>
#include <string>
#include <vector>

#include "files/FileList.h"
#include "files/FileListSettings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pixolet {

class TFormFileList : public QDialog {
  Q_OBJECT
 public:
  explicit TFormFileList(QWidget* parent = nullptr);

  // Before showing: the target emptied, the controls from the settings, the rules applied.
  void Prepare();
  TFileListSettings Settings() const;
  void SetSettings(const TFileListSettings& settings);
  // A path chosen with the browse button: into the target, the format of its extension.
  void ChooseTarget(const std::string& path);
  // The list the controls describe, for the files.
  TFileList MakeList(const std::vector<std::string>& files) const;

  QLineEdit* Target() const { return target_; }
  QButtonGroup* Formats() const { return formats_; }
  QButtonGroup* Links() const { return links_; }
  QCheckBox* Details() const { return details_; }
  QCheckBox* Titled() const { return titled_; }
  QLineEdit* Title() const { return title_; }

  // "&Build": refuses an empty target, else writes the settings and closes.
  void accept() override;

 private:
  void FormatRule();
  void TitleRule();
  void Browse();

  QLineEdit* target_ = nullptr;
  QPushButton* browse_ = nullptr;
  QButtonGroup* formats_ = nullptr;
  QCheckBox* details_ = nullptr;
  QCheckBox* titled_ = nullptr;
  QLineEdit* title_ = nullptr;
  QButtonGroup* links_ = nullptr;
};

}  // namespace pixolet
