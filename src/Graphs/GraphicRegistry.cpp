#include "Graphs/GraphicRegistry.h"

#include "Graphs/FormatAUD.h"
#include "Graphs/FormatBMP.h"
#include "Graphs/FormatCUT.h"
#include "Graphs/FormatEPS.h"
#include "Graphs/FormatGIF.h"
#include "Graphs/FormatICL.h"
#include "Graphs/FormatICO.h"
#include "Graphs/FormatJPG.h"
#include "Graphs/FormatPCD.h"
#include "Graphs/FormatPCX.h"
#include "Graphs/FormatPNG.h"
#include "Graphs/FormatPPM.h"
#include "Graphs/FormatPSD.h"
#include "Graphs/FormatPSP.h"
#include "Graphs/FormatRLA.h"
#include "Graphs/FormatSGI.h"
#include "Graphs/FormatTGA.h"
#include "Graphs/FormatTIF.h"
#include "Graphs/FormatXBM.h"
#include "Graphs/FormatXPM.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

struct ReaderEntry {
  std::string_view extensions;  // blank-separated
  std::unique_ptr<TCommonGraphic> (*create)();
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

}  // namespace

std::unique_ptr<TCommonGraphic> CreateReaderForFile(std::string_view fileName) {
  const std::string ext = LowerExt(fileName);
  if (ext.empty()) return nullptr;
  for (const ReaderEntry& r : kReaders) {
    for (std::string_view e : splitNonEmpty(r.extensions, ' ')) {
      if (e == ext) {
        auto reader = r.create();
        reader->SetFileName(std::string(fileName));
        return reader;
      }
    }
  }
  return nullptr;
}

std::vector<std::string_view> RegisteredReaderExtensions() {
  std::vector<std::string_view> out;
  for (const ReaderEntry& r : kReaders)
    for (std::string_view e : splitNonEmpty(r.extensions, ' ')) out.push_back(e);
  return out;
}

}  // namespace pixolet
