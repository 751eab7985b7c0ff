/*
 * Classifies a file name by its extension alone, against six fixed lists of blank-separated
 * entries, and maps extensions to descriptive names. The Is… tests go through InList, which looks
 * up the extension LowerExt returns in a hash set built from each list once, on first use.
 * GetFileKind runs those tests in a fixed order and returns the first kind that matches.
 * GetFileTypeDescription scans a separate table, and InstallAssociations and UninstallExtensions
 * return fixed extension lists. The lazily built sets are the only state.
 */
#include "settings/FileKinds.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text/TextUtil.h"

namespace pixolet {

const std::string_view kImageExtList =
    ".bmp .wmf .emf .jfif .jpg .jpe .jpeg .gif .rle .dib .win .vst .vda .tga .icb .tiff .tif "
    ".fax .eps .pcx .pcc .scr .rpf .rla .sgi .rgba .rgb .bw .psd .pdd .ppm .pgm .pbm .cel .pic "
    ".pcd .cut .psp .png .xbm .xpm .ico .ani .cur .wbmp .jp2 .jpc .pnm .ras .hips .dcom ";
const std::string_view kIconContainerExtList = ".icl .exe .dll ";
// The AIFF extensions appear twice; the hash set keeps each once, but UninstallExtensions returns
// both copies.
const std::string_view kAudioExtList =
    ".wav .mid .midi .rmi .aif .aifc .aiff .aif .aifc .aiff .au .mp3 .ogg .669 .amf .dsm .far "
    ".gdm .it .imf .med .m15 .mod .mtm .okt .stm .stx .s3m .ult .uni .xm .wma .flac ";
const std::string_view kVideoExtList =
    ".avi .mpeg .mpg .mov .qt .m1v .mp2 .mp2v .mpa .mpe .mpv2 .3gp ";
const std::string_view kTextExtList = ".txt .rtf .nfo .diz ";
const std::string_view kIconFileExtList = ".ico .icl .exe .dll .ani .cur ";

namespace {

// The lists as hash sets, built once: a scan asks five of them about every file of a folder that
// may hold 100,000.
const std::unordered_set<std::string_view>& SetOf(std::string_view list) {
  // Built on the first call and kept for the program's life; the language runs this initialisation
  // once even if several threads call together. The sets hold views into the list constants, so no
  // text is copied.
  static const auto sets = [] {
    // Keyed by each list's data pointer, not its text: a lookup finds a set only for a view that
    // starts at one of the six constants' own characters, and a copy with equal text makes at()
    // throw std::out_of_range.
    std::unordered_map<const char*, std::unordered_set<std::string_view>> m;
    for (std::string_view l : {kImageExtList, kIconContainerExtList, kAudioExtList, kVideoExtList,
                               kTextExtList, kIconFileExtList}) {
      auto& set = m[l.data()];
      for (std::string_view e : SplitNonEmpty(l, ' ')) set.insert(e);
    }
    return m;
  }();
  return sets.at(list.data());
}

bool InList(std::string_view name, std::string_view list) {
  const std::string e = LowerExt(name);
  // A name with no extension never matches, whatever the set holds.
  return !e.empty() && SetOf(list).contains(e);
}

std::vector<std::string_view> Entries(std::string_view list) {
  return SplitNonEmpty(list, ' ');
}

}  // namespace

bool IsImageFile(std::string_view name) {
  return InList(name, kImageExtList);
}
bool IsIconContainerFile(std::string_view name) {
  return InList(name, kIconContainerExtList);
}
bool IsAudioFile(std::string_view name) {
  return InList(name, kAudioExtList);
}
bool IsVideoFile(std::string_view name) {
  return InList(name, kVideoExtList);
}
bool IsTextFile(std::string_view name) {
  return InList(name, kTextExtList);
}
// kIconFileExtList is consulted only here; GetFileKind never looks at it.
bool IsIconFile(std::string_view name) {
  return InList(name, kIconFileExtList);
}

int GetFileKind(std::string_view name) {
  // First match wins, so the order sets the kind: .ico, .ani and .cur sit in the image list and
  // come back as fkImage, while only .icl, .exe and .dll reach fkIconContainer. One flag is
  // returned even though the values are distinct bits.
  if (IsImageFile(name)) return fkImage;
  if (IsAudioFile(name)) return fkAudio;
  if (IsVideoFile(name)) return fkVideo;
  if (IsTextFile(name)) return fkText;
  if (IsIconContainerFile(name)) return fkIconContainer;
  return fkUnknown;
}

// Its table is independent of the kind lists and describes extensions none of them hold, such as
// .pdf, .vob and .mp1. Each call re-splits the rows in a linear scan up to the first row naming
// the extension.
std::string GetFileTypeDescription(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTable[] = {
      {".bmp", "Windows Bitmap"},
      {".wmf .emf", "Windows Metafile"},
      {".jpg .jpe .jpeg", "JPEG Image"},
      {".jfif", "JFIF Image"},
      {".rle", "Run Length Encoded Bitmap"},
      {".dib", "Device Independent Bitmap"},
      {".win .vst .vda .tga .icb", "Truevision Image"},
      {".tiff .tif", "Tagged Image File Format Image"},
      {".fax", "GFI Fax Image"},
      {".eps", "Encapsulated Postscript Image"},
      {".pcx .pcc", "ZSoft Paintbrush Image"},
      {".scr", "Word 5.x Screen Capture Image"},
      {".rpf .rla", "Alias/Wavefront Image"},
      {".sgi .rgb", "SGI True Color Image"},
      {".rgba", "SGI True Color Image with Alpha"},
      {".bw", "SGI Black/White Image"},
      {".psd .pdd", "Photoshop Image"},
      {".ppm", "Portable Pixel Map Image"},
      {".pgm", "Portable Gray Map Image"},
      {".pbm", "Portable Bitmap Image"},
      {".cel .pic", "Autodesk Image"},
      {".pcd", "Kodak Photo-CD Image"},
      {".gif", "CompuServe GIF Image"},
      {".cut", "Dr. Halo Image"},
      {".psp", "Paintshop Pro Image"},
      {".png", "Portable Network Graphic Image"},
      {".xbm", "X Bitmap"},
      {".xpm", "X Pixmap"},
      {".wbmp", "Wireless Windows Bitmap"},
      {".jp2 .jpc", "JPEG 2000 Encoded"},
      {".pnm", "Portable Any Map Graphic"},
      {".ras", "Sun Raster Graphic"},
      {".hips", "DTU HIPS Image"},
      {".dcom", "DICOM (Digital Imaging and Communications in Medicine) Image"},
      {".wav", "WAVE Audio"},
      {".mid .midi .rmi", "MIDI Audio"},
      {".mp3", "MP3 Audio"},
      {".ogg", "Vorbis Ogg Audio"},
      {".aif .aifc .aiff", "AIFF Audio"},
      {".au", "AU Audio"},
      {".669", "669 and Extended-669"},
      {".amf", "DMP Advanced Module Format"},
      {".dsm", "DSIK Module"},
      {".far", "Farandole Composer"},
      {".gdm", "General DigiMusic"},
      {".it", "Impulse Tracker"},
      {".imf", "Imago Orpheus"},
      {".med", "Amiga MED Module"},
      {".m15", "Soundtracker 15-Instrument"},
      {".mod", "Standard 31-instrument Module"},
      {".mtm", "Multi-Tracker Module"},
      {".okt", "Amiga Oktalyzer"},
      {".stm", "ScreamTracker 2"},
      {".stx", "STMIK 0.2 Module"},
      {".s3m", "ScreamTracker 3"},
      {".ult", "UltraTracker"},
      {".uni", "MikMod and APlayer Module"},
      {".xm", "FastTracker 2"},
      {".mp1", "MP1 Audio Format"},
      {".wma", "Windows Media Audio Format"},
      {".flac", "Free Lossless Audio Format"},
      {".avi", "AVI Video"},
      {".m1v .mp2 .mp2v .mpa .mpe .mpeg .mpg .mpv2", "MPEG Video"},
      {".mov .qt", "Apple QuickTime Movie"},
      {".vob", "VOB Video"},
      {".3gp", "3GP Video"},
      {".txt", "Plain Text Format"},
      {".rtf", "Rich Text Format"},
      {".ps", "Postscript Document Format"},
      {".pdf", "Portable Document Format"},
      {".swf", "Shockwave Flash"},
      {".nfo .diz", "Plain DOS-Text Format"},
      {".ico", "Windows Icon"},
      {".exe", "Executable File"},
      {".dll", "Dynamic Linking Library"},
      {".icl", "Icon Library"},
      {".ani", "Animated Cursor"},
      {".cur", "Windows Cursor"},
  };
  const std::string e = LowerExt(name);
  for (const auto& [exts, description] : kTable)
    for (std::string_view entry : Entries(exts))
      if (entry == e) return std::string(description);
  // Also reached for a name without an extension: Entries never yields an empty entry, so an empty
  // extension matches nothing.
  return "Unknown File";
}

// Built once and returned by reference, valid for the program's life. The descriptions are written
// out again rather than taken from GetFileTypeDescription's table, so a change to one is not seen
// by the other.
const std::vector<DefaultAssociation>& InstallAssociations() {
  static const std::vector<DefaultAssociation> kList = {
      {".avi", "AVI Video"},
      {".bmp", "Windows Bitmap"},
      {".gif", "CompuServe GIF Image"},
      {".icl", "Icon Library"},
      {".ico", "Windows Icon"},
      {".jfif", "JFIF Image"},
      {".jpe", "JPEG Image"},
      {".jpeg", "JPEG Image"},
      {".jpg", "JPEG Image"},
      {".mid", "MIDI Audio"},
      {".midi", "MIDI Audio"},
      {".mpg", "MPEG Video"},
      {".png", "Portable Network Graphic Image"},
      {".wav", "WAVE Audio"},
      {".wmf", "Windows Metafile"},
  };
  return kList;
}

// The text and icon-file lists are left out, yet .ico, .ani and .cur still come through the image
// list; each entry is copied into its own std::string.
std::vector<std::string> UninstallExtensions() {
  std::vector<std::string> out;
  for (std::string_view list : {kImageExtList, kAudioExtList, kVideoExtList, kIconContainerExtList})
    for (std::string_view entry : Entries(list)) out.emplace_back(entry);
  return out;
}

}  // namespace pixolet
