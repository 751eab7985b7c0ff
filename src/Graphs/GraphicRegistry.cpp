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
  std::string_view extensions;  // blank-separated
  ReaderFactory create;
};

template <typename Reader>
std::unique_ptr<TCommonGraphic> make() {
  return std::make_unique<Reader>();
}

// One line per format.
const ReaderEntry kReaders[] = {
    {".bmp .rle .dib", make<TBMPGraphic>},
    {".ico .cur .ani", make<TICOGraphic>},
    {".icl .exe .dll", make<TICLGraphic>},
    {".jpg .jpe .jpeg .jfif", make<TJPEGGraphic>},
    {".tif .tiff .fax", make<TTIFFGraphic>},
    {".eps", make<TEPSGraphic>},
    {".gif", make<TGIFGraphic>},
    {".png", make<TPNGGraphic>},
    {".tga .win .vst .vda .icb", make<TTargaGraphic>},
    {".pcx .pcc .scr", make<TPCXGraphic>},
    {".sgi .rgb .rgba .bw", make<TSGIGraphic>},
    {".rla .rpf", make<TRLAGraphic>},
    {".psd .pdd", make<TPSDGraphic>},
    {".cel .pic", make<TAUDGraphic>},
    {".cut", make<TCUTGraphic>},
    {".pcd", make<TPCDGraphic>},
    {".psp", make<TPSPGraphic>},
    {".ppm .pgm .pbm", make<TPPMGraphic>},
    {".xbm", make<TXBMGraphic>},
    {".xpm", make<TXPMGraphic>},
};

std::vector<ReaderEntry>& lateReaders() {
  static std::vector<ReaderEntry> entries;
  return entries;
}

ReaderFactory factoryOf(const ReaderEntry& r, std::string_view ext) {
  for (std::string_view e : splitNonEmpty(r.extensions, ' '))
    if (e == ext) return r.create;
  return nullptr;
}

}  // namespace

std::unique_ptr<TCommonGraphic> CreateReaderForFile(std::string_view fileName) {
  const std::string ext = LowerExt(fileName);
  if (ext.empty()) return nullptr;
  ReaderFactory create = nullptr;
  for (auto it = lateReaders().rbegin(); it != lateReaders().rend() && !create; ++it)
    create = factoryOf(*it, ext);
  for (const ReaderEntry& r : kReaders)
    if (!create) create = factoryOf(r, ext);
  if (!create) return nullptr;
  auto reader = create();
  reader->SetFileName(std::string(fileName));
  return reader;
}

std::vector<std::string_view> RegisteredReaderExtensions() {
  std::vector<std::string_view> out;
  auto add = [&](const ReaderEntry& r) {
    for (std::string_view e : splitNonEmpty(r.extensions, ' '))
      if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  };
  for (const ReaderEntry& r : kReaders) add(r);
  for (const ReaderEntry& r : lateReaders()) add(r);
  return out;
}

void RegisterReader(std::string_view extensions, ReaderFactory create) {
  lateReaders().push_back({extensions, create});
}

}  // namespace pixolet
