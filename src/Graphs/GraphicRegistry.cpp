/*
 * Maps a file's extension to a reader factory. It searches readers registered at run time first,
 * newest first, so they override the built-in table. CreateReaderForFile builds the reader and
 * gives it the file name. RegisteredReaderExtensions lists each extension once.
 */
#include "Graphs/GraphicRegistry.h"

#include <algorithm>

#include "Graphs/Formats/FormatAUD.h"
#include "Graphs/Formats/FormatBMP.h"
#include "Graphs/Formats/FormatCUT.h"
#include "Graphs/Formats/FormatEPS.h"
#include "Graphs/Formats/FormatGIF.h"
#include "Graphs/Formats/FormatICL.h"
#include "Graphs/Formats/FormatICO.h"
#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/FormatPCD.h"
#include "Graphs/Formats/FormatPCX.h"
#include "Graphs/Formats/FormatPNG.h"
#include "Graphs/Formats/FormatPPM.h"
#include "Graphs/Formats/FormatPSD.h"
#include "Graphs/Formats/FormatPSP.h"
#include "Graphs/Formats/FormatRLA.h"
#include "Graphs/Formats/FormatSGI.h"
#include "Graphs/Formats/FormatTGA.h"
#include "Graphs/Formats/FormatTIF.h"
#include "Graphs/Formats/FormatXBM.h"
#include "Graphs/Formats/FormatXPM.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

struct ReaderEntry {
  // Compared exactly with LowerExt's result, so they are written lower case as in the table.
  std::string_view extensions;  // blank-separated
  ReaderFactory create;
};

template <typename Reader>
std::unique_ptr<TCommonGraphic> Make() {
  return std::make_unique<Reader>();
}

// One line per format.
const ReaderEntry kReaders[] = {
    {".bmp .rle .dib", Make<TBMPGraphic>},
    {".ico .cur .ani", Make<TICOGraphic>},
    {".icl .exe .dll", Make<TICLGraphic>},
    {".jpg .jpe .jpeg .jfif", Make<TJPEGGraphic>},
    {".tif .tiff .fax", Make<TTIFFGraphic>},
    {".eps", Make<TEPSGraphic>},
    {".gif", Make<TGIFGraphic>},
    {".png", Make<TPNGGraphic>},
    {".tga .win .vst .vda .icb", Make<TTargaGraphic>},
    {".pcx .pcc .scr", Make<TPCXGraphic>},
    {".sgi .rgb .rgba .bw", Make<TSGIGraphic>},
    {".rla .rpf", Make<TRLAGraphic>},
    {".psd .pdd", Make<TPSDGraphic>},
    {".cel .pic", Make<TAUDGraphic>},
    {".cut", Make<TCUTGraphic>},
    {".pcd", Make<TPCDGraphic>},
    {".psp", Make<TPSPGraphic>},
    {".ppm .pgm .pbm", Make<TPPMGraphic>},
    {".xbm", Make<TXBMGraphic>},
    {".xpm", Make<TXPMGraphic>},
};

std::vector<ReaderEntry>& LateReaders() {
  // A function-local static, so it is built on first use, even by a registration made during
  // another static initialiser.
  static std::vector<ReaderEntry> entries;
  return entries;
}

// Null when ext is not among this entry's extensions.
ReaderFactory FactoryOf(const ReaderEntry& r, std::string_view ext) {
  for (std::string_view e : SplitNonEmpty(r.extensions, ' '))
    if (e == ext) return r.create;
  return nullptr;
}

}  // namespace

std::unique_ptr<TCommonGraphic> CreateReaderForFile(std::string_view fileName) {
  const std::string ext = LowerExt(fileName);
  // A name without an extension gets no reader.
  if (ext.empty()) return nullptr;
  ReaderFactory create = nullptr;
  // Searched in reverse and stopped at the first hit. If two readers for ".gif" are registered,
  // the second wins, and both come before TGIFGraphic.
  for (auto it = LateReaders().rbegin(); it != LateReaders().rend() && !create; ++it)
    create = FactoryOf(*it, ext);
  // The built-ins are used only when no late reader matched.
  for (const ReaderEntry& r : kReaders)
    if (!create) create = FactoryOf(r, ext);
  if (!create) return nullptr;
  auto reader = create();
  reader->SetFileName(std::string(fileName));
  return reader;
}

std::vector<std::string_view> RegisteredReaderExtensions() {
  std::vector<std::string_view> out;
  // Keeps the order in which each extension was first seen and drops repeats, so a late ".png"
  // reader adds nothing new.
  auto add = [&](const ReaderEntry& r) {
    for (std::string_view e : SplitNonEmpty(r.extensions, ' '))
      if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  };
  for (const ReaderEntry& r : kReaders) add(r);
  for (const ReaderEntry& r : LateReaders()) add(r);
  return out;
}

void RegisterReader(std::string_view extensions, ReaderFactory create) {
  // Only the view is stored, so extensions must outlive every lookup; a string literal does.
  LateReaders().push_back({extensions, create});
}

}  // namespace pixolet
