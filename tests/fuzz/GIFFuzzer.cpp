#include "FuzzTarget.h"
#include "Graphs/FormatGIF.h"

// Pictures larger than this are left out: their memory, not their parsing, would be tested.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 22;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  try {
    TGIFGraphic reader;
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    if (reader.ReadProperties(stream, 0) &&
        int64_t{reader.Properties().Width} * reader.Properties().Height > kFuzzMaxPixels)
      return 0;
    stream.SetPosition(0);
    reader.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
  } catch (const EColorConversionError&) {
  } catch (const EGraphicCompression&) {
  } catch (const EOutOfResources&) {
  } catch (const EStreamError&) {
  }
  return 0;
}
