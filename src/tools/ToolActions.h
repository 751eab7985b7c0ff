#pragma once
// The six tool actions and their identities. The main window registers them in this order, so
// their indices are fixed: 0 Contact Print, 1 Convert & Resample, 2 HTML Album, 3 Create File
// List, 4 Print, 5 Slideshow. User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/ActionManager.h"

namespace pixolet {

inline constexpr int kActionContactPrint = 0;
inline constexpr int kActionConvert = 1;
inline constexpr int kActionAlbum = 2;
inline constexpr int kActionFileList = 3;
inline constexpr int kActionPrint = 4;
inline constexpr int kActionSlideshow = 5;

// Images and icon containers (TFileKind 1 | 2), and every kind.
inline constexpr uint32_t kImageKinds = 3;
inline constexpr uint32_t kEveryKind = 0xFFFF;

class TFormContactPrint;

// Contact Print: the dialog (made on first use, kept), then the sheet drawn and saved with the
// progress window (contact/ActionContactPrint.cpp).
class TActionContactPrint : public TActionItem {
 public:
  TActionContactPrint();
  ~TActionContactPrint() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  TFormContactPrint* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TFormContactPrint> form_;
};

class TFormConvert;

// Convert & Resample: the dialog (made on first use, kept), then the conversion with the
// progress window (convert/ActionConvert.cpp).
class TActionConvert : public TActionItem {
 public:
  TActionConvert();
  ~TActionConvert() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  // The dialog once the action has run (for tests).
  TFormConvert* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TFormConvert> form_;
};

class TFormAlbum;

// HTML Album: the dialog (made on first use, kept), then the album with the progress window
// and the offer to open it (album/ActionAlbum.cpp).
class TActionAlbum : public TActionItem {
 public:
  TActionAlbum();
  ~TActionAlbum() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  TFormAlbum* Form() const { return form_.get(); }
  // Opens the finished album's index; empty: the desktop's browser (tests set their own).
  std::function<void(const std::string& index)> OpenResult;

 private:
  std::unique_ptr<TFormAlbum> form_;
};

class TFormFileList;

// Create File List: the dialog (made on first use, kept), then the list with the progress
// window (filelist/ActionFileList.cpp).
class TActionFileList : public TActionItem {
 public:
  TActionFileList();
  ~TActionFileList() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  TFormFileList* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TFormFileList> form_;
};

class TFormPrint;

// Print: the dialog (made on first use, kept), then the printing with the progress window
// (print/ActionPrint.cpp).
class TActionPrint : public TActionItem {
 public:
  TActionPrint();
  ~TActionPrint() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  TFormPrint* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TFormPrint> form_;
};

class TFormSlideshow;

// Slideshow: the show's window (made on first use, kept), run modally (slideshow/).
class TActionSlideshow : public TActionItem {
 public:
  TActionSlideshow();
  ~TActionSlideshow() override;
  void Execute(const std::vector<std::string>& files) override;
  bool Built() const override { return true; }
  // The window once the action has run (for tests).
  TFormSlideshow* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TFormSlideshow> form_;
};

// Registers the six actions in the order above.
void RegisterToolActions(TActionManager& manager);

}  // namespace pixolet
