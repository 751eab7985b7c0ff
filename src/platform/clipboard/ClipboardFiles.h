#pragma once
// The file lists that the desktop's file managers exchange through the clipboard, as bytes per
// MIME type. Pure functions, any thread, no Qt: the GUI's file clipboard moves these bytes in
// and out of QClipboard.
//
// - "text/uri-list": one file URI per line, each line ended by CR LF (RFC 2483).
// - "x-special/gnome-copied-files" (Nautilus, Nemo, Thunar, Caja): "copy" or "cut", then one
//   URI per line, lines separated by LF with no line break after the last.
// - "application/x-kde-cutselection" (Dolphin): "1" when the list was cut, "0" when copied.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pixolet {

inline constexpr const char* kUriListMime = "text/uri-list";
inline constexpr const char* kGnomeCopiedFilesMime = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutSelectionMime = "application/x-kde-cutselection";

struct TClipboardFiles {
  std::vector<std::string> Paths;  // absolute local paths
  bool IsCut = false;
  bool operator==(const TClipboardFiles&) const = default;
};

// Every format we put on the clipboard for a cut or copy of the paths (absolute paths).
std::map<std::string, std::string> EncodeClipboardFiles(const TClipboardFiles& files);

std::string EncodeUriList(const std::vector<std::string>& paths);
std::string EncodeGnomeCopiedFiles(const TClipboardFiles& files);

// The local paths of a URI list; comment lines, blank lines and URIs that are not local files
// are left out.
std::vector<std::string> DecodeUriList(const std::string& bytes);

// nullopt unless the first line is "copy" or "cut"; a final line break is accepted.
std::optional<TClipboardFiles> DecodeGnomeCopiedFiles(const std::string& bytes);

// The clipboard's file list, from whichever formats it has (format name -> bytes): the GNOME
// list when present (it carries its own cut marker), else the URI list with the KDE cut marker.
// nullopt when neither names a local file.
std::optional<TClipboardFiles> DecodeClipboardFiles(
    const std::map<std::string, std::string>& formats);

}  // namespace pixolet
