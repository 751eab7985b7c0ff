// pixolet-cli print and contact: the print job on a PDF file and the contact sheet, with the
// options of their dialogs, over the same engines the dialogs run. Part of the program itself
// (not cli_core): both draw text with Qt Gui, offscreen.

#include <QPageSize>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "cli/TerminalProgress.h"
#include "platform/text/LocaleNumber.h"
#include "tools/contact/ContactPrint.h"
#include "tools/print/ImagePrint.h"
#include "tools/print/PdfTarget.h"

namespace pixolet::cli {

// Printed after "usage: pixolet-cli " when ParsePrintArgs rejects the arguments.
const char PrintCommandUsage[] =
    "print --pdf OUT.pdf [--layout 0..7] [--columns C --rows R] [--align 0..8] [--frame]\n"
    "          [--margins T,L,R,B] [--between INCHES] [--page a4|letter|legal|a3|a5]\n"
    "          [--landscape] [--dpi N] [--no-name] [--show-ext] [--no-path] [--no-size]\n"
    "          [--no-date] [--no-time] [--no-pixels] [--no-type] [--threads N] FILE...\n"
    "                   print pictures to a PDF file (layouts: 0 one per page ... 6 contact\n"
    "                   print, 7 custom columns x rows; align: 0 top left ... 4 centre ...)";

// Printed the same way for ParseContactArgs; OUT is the first bare argument and every later one a
// picture.
const char ContactUsage[] =
    "contact [--columns 1..20] [--size 10..500] [--spacing 0..50] [--caption 0..7]\n"
    "          [--filter 0..6] [--type bmp|jpg|tif] [--quality Q] [--threads N] OUT FILE...\n"
    "                   a contact sheet of pictures (captions: 0 none, 1 name, 2 name w/o\n"
    "                   extension, 3 date, 4 time, 5 date & time, 6 size, 7 number)";

namespace {

// Reads the number through ParseFloatLocale and accepts it only from 0 to 100 inches; on refusal
// value is left as it was.
bool ParseInches(const std::string& text, float& value) {
  const auto v = ParseFloatLocale(text);
  if (!v || *v < 0 || *v > 100) return false;
  value = static_cast<float>(*v);
  return true;
}

bool ParseMargins(const std::string& text, TPrintSettings& s) {
  std::stringstream in(text);
  std::string part;
  // This order fixes the order of --margins: "0.5,1,1,0.75" sets top 0.5, left 1, right 1 and
  // bottom 0.75.
  float* margins[] = {&s.MarginTop, &s.MarginLeft, &s.MarginRight, &s.MarginBottom};
  int n = 0;
  while (std::getline(in, part, ',')) {
    // A fifth part, or any part that is not a valid inch value, fails the whole option.
    if (n >= 4 || !ParseInches(part, *margins[n])) return false;
    ++n;
  }
  // Fewer than four parts also fail, so all four margins must be given together.
  return n == 4;
}

// What the print command needs besides TPrintSettings: the PDF path, page size and orientation,
// the rendering DPI (300 unless --dpi), the thread count and the pictures.
struct TPrintArgs {
  std::string pdf;
  TPrintSettings settings;
  QPageSize page{QPageSize::A4};
  bool landscape = false;
  int dpi = 300;
  int threads = 0;
  std::vector<std::string> files;
};

bool ParsePrintArgs(const std::vector<std::string>& args, TPrintArgs& p) {
  static const std::map<std::string, QPageSize::PageSizeId> kPages = {{"a4", QPageSize::A4},
                                                                      {"letter", QPageSize::Letter},
                                                                      {"legal", QPageSize::Legal},
                                                                      {"a3", QPageSize::A3},
                                                                      {"a5", QPageSize::A5}};
  // Each switch maps to a TPrintSettings flag that it sets false; --show-ext clears HideFileExt,
  // so the extension is shown.
  static const std::map<std::string, bool TPrintSettings::*> kSwitches = {
      {"--no-name", &TPrintSettings::ShowFileName},
      {"--no-path", &TPrintSettings::ShowFilePath},
      {"--no-size", &TPrintSettings::ShowFileSize},
      {"--no-date", &TPrintSettings::ShowFileDate},
      {"--no-time", &TPrintSettings::ShowFileTime},
      {"--no-pixels", &TPrintSettings::ShowImageSize},
      {"--no-type", &TPrintSettings::ShowImageType},
      {"--show-ext", &TPrintSettings::HideFileExt}};
  TPrintSettings& s = p.settings;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      p.files.push_back(a);
      continue;
    }
    if (const auto it = kSwitches.find(a); it != kSwitches.end()) {
      // Assigns through the member pointer, so a new --no-... switch needs only a row in
      // kSwitches.
      s.*(it->second) = false;
    } else if (a == "--frame") {
      s.ShowFrame = true;
    } else if (a == "--landscape") {
      p.landscape = true;
    } else if (i + 1 >= args.size()) {
      return false;
    } else {
      const std::string& v = args[++i];
      bool ok = true;
      if (a == "--pdf") {
        p.pdf = v;
        ok = !v.empty();
      } else if (a == "--layout") {
        // Layouts run from 0 to kCustomLayout; --columns and --rows are read whatever layout is
        // chosen.
        ok = ParseInt(v, 0, kCustomLayout, s.Layout);
      } else if (a == "--columns") {
        ok = ParseInt(v, 1, 100, s.Column);
      } else if (a == "--rows") {
        ok = ParseInt(v, 1, 100, s.Row);
      } else if (a == "--align") {
        ok = ParseInt(v, 0, 8, s.Align);
      } else if (a == "--margins") {
        ok = ParseMargins(v, s);
      } else if (a == "--between") {
        ok = ParseInches(v, s.MarginBetween);
      } else if (a == "--page") {
        const auto it = kPages.find(v);
        ok = it != kPages.end();
        if (ok) p.page = QPageSize(it->second);
      } else if (a == "--dpi") {
        ok = ParseInt(v, 36, 2400, p.dpi);
      } else if (a == "--threads") {
        ok = ParseInt(v, 1, 1024, p.threads);
      } else {
        ok = false;
      }
      if (!ok) return false;
    }
  }
  // A PDF path and at least one picture are required; everything else keeps the defaults of
  // TPrintSettings and TPrintArgs.
  return !p.pdf.empty() && !p.files.empty();
}

// Unlike the print parser, every option here takes a value; bare arguments are gathered first and
// split into target and pictures only after the loop.
bool ParseContactArgs(const std::vector<std::string>& args, TContactSettings& s, int& threads,
                      std::string& target, std::vector<std::string>& files) {
  static const std::map<std::string, int> kTypes = {
      {"bmp", 0}, {"jpg", 1}, {"jpeg", 1}, {"tif", 2}, {"tiff", 2}};
  bool typed = false;
  std::vector<std::string> names;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      names.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--columns") {
      ok = ParseInt(v, 1, 20, s.Column);
    } else if (a == "--size") {
      ok = ParseInt(v, 10, 500, s.ThumbSize);
    } else if (a == "--spacing") {
      ok = ParseInt(v, 0, 50, s.Spacing);
    } else if (a == "--caption") {
      ok = ParseInt(v, 0, 7, s.Caption);
    } else if (a == "--filter") {
      ok = ParseInt(v, 0, 6, s.Filter);
    } else if (a == "--quality") {
      ok = ParseInt(v, 0, 100, s.Quality);
    } else if (a == "--threads") {
      ok = ParseInt(v, 1, 1024, threads);
    } else if (a == "--type") {
      const auto it = kTypes.find(v);
      ok = it != kTypes.end();
      if (ok) s.FileType = it->second;
      // Once --type is given, the target's extension no longer chooses the type.
      typed = true;
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // At least the output and one picture are needed: "contact sheet.jpg a.png" gives target
  // sheet.jpg and one file.
  if (names.size() < 2) return false;
  target = names.front();
  files.assign(names.begin() + 1, names.end());
  if (!typed) {
    // The target's extension chooses the type, as the dialog's browse button does.
    std::string ext = std::filesystem::path(target).extension().string();
    // Lowercased and stripped of its dot before the lookup, so "Sheet.JPEG" picks type 1; an
    // unknown or missing extension leaves FileType as TContactSettings set it.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto it = kTypes.find(ext.empty() ? "" : ext.substr(1)); it != kTypes.end())
      s.FileType = it->second;
  }
  return true;
}

}  // namespace

int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TPrintArgs p;
  if (!ParsePrintArgs(args, p)) {
    err << "usage: pixolet-cli " << PrintCommandUsage << '\n';
    return 2;
  }
  // Called before the job runs because the print engine draws its text with Qt Gui offscreen.
  StartGuiDrawing();
  TImagePrint job = TImagePrint::FromSettings(p.settings, p.files);
  job.Threads = p.threads;
  TPdfTarget target(p.pdf, p.dpi, p.page, p.landscape);
  TTerminalProgress progress(err);
  bool finished = false;
  {
    // Ctrl+C cancels only while this scope lives; the destructor restores default SIGINT handling
    // before anything is printed.
    TInterruptCancels interrupt;
    finished = job.Run(target, progress);
  }
  if (!finished) {
    err << "pixolet-cli: print cancelled\n";
    // 130 is the status a shell reports for a process ended by SIGINT (128 + 2), used here though
    // the program exits normally.
    return 130;
  }
  out << "pages\t" << job.Pages << '\n';
  return 0;
}

int RunContact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TContactSettings settings;
  int threads = 0;
  std::string target;
  std::vector<std::string> files;
  if (!ParseContactArgs(args, settings, threads, target, files)) {
    err << "usage: pixolet-cli " << ContactUsage << '\n';
    return 2;
  }
  StartGuiDrawing();
  TContactPrint job = TContactPrint::FromSettings(settings, target, files);
  // The thread count is set after FromSettings; 0, the value when --threads is absent, is passed
  // on as it is.
  job.Threads = threads;
  TTerminalProgress progress(err);
  bool finished = false;
  {
    TInterruptCancels interrupt;
    finished = job.Run(progress);
  }
  if (!finished) {
    err << "pixolet-cli: contact sheet cancelled\n";
    return 130;
  }
  // The sheet size is worked out again from the number of pictures and the job's columns,
  // thumbnail size and spacing, only to report it.
  const TSheetGeometry sheet =
      ContactSheetGeometry(static_cast<int>(files.size()), job.Columns, job.ThumbSize, job.Spacing);
  out << "sheet\t" << sheet.Width << 'x' << sheet.Height << '\n';
  return 0;
}

}  // namespace pixolet::cli
