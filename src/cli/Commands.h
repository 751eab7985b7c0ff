#pragma once
// The commands of pixolet-cli, one line each in the table of Commands().

#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet::cli {

struct Command {
  std::string_view name;
  std::string_view usage;
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
      run;
};

const std::vector<Command>& Commands();
void PrintUsage(std::ostream& out);

// What a failure prints: the reader's own message (the innermost of nested exceptions, so
// "Invalid PNG Image" rather than the thumbnail maker's "Invalid image"), and the program's
// "Out of system resources" for an allocation that failed.
std::string FailureMessage(const std::exception& e);

// Metafile text needs the GUI application, which must be made on the main thread. main sets
// the function that makes it; commands that decode on worker threads call
// StartMetafileDrawing on the main thread before their workers run, when a metafile is among
// their files.
void SetMetafileStarter(void (*start)());
void StartMetafileDrawing(const std::vector<std::string>& files);
// Commands that draw text (printing, contact sheets) start the GUI application in any case.
void StartGuiDrawing();

// kind NAME...: "<kind value>\t<type description>\t<name>" per name.
int RunKind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// info FILE: the properties record with its display texts, and the decoded size.
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// decode FILE OUT: the first image as .bmp or .ppm.
int RunDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// thumbs FOLDER [--size WxH]: the thumbnail builder on a folder tree; prints the counts.
int RunThumbs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// thumb FILE OUT [--size WxH] [--filter N]: MakeThumbnail, or LoadFitted with the filter.
int RunThumb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// play FILE [--device NAME] [--seek SECONDS]: plays to the end; prints backend, length, time
// and the final position.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// convert [options] FILE...: the batch converter (tools/convert); prints "converted N" and
// "skipped N"; exits 130 when Ctrl+C cancelled it.
extern const char ConvertUsage[];
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// props FILE: the image-properties dialog's texts, metadata groups and distinct colour count.
int RunProps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// extract FILE FOLDER [--as bmp|jpg|gif|ico]: Extract All; prints "extracted N".
int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// print --pdf OUT.pdf [options of the print dialog] FILE...: the print job on a PDF file; prints
// "pages N". contact [options of the contact sheet dialog] OUT FILE...: a contact sheet; prints
// "sheet WxH". Both exit 130 when Ctrl+C cancelled them (PrintCommands.cpp, in the program: they
// draw with Qt Gui).
extern const char PrintCommandUsage[];
extern const char ContactUsage[];
int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunContact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// album [options] FOLDER FILE...: the HTML album builder; prints "index" and "failed".
extern const char AlbumUsage[];
int RunAlbum(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// filelist [options] OUT FILE...: the file-list writer; prints "written".
extern const char FileListUsage[];
int RunFileList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// transition NUMBER PERCENT OLD NEW OUT: one frame of a slideshow transition, the new picture
// fitted to the old one's size.
int RunTransition(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pixolet::cli
