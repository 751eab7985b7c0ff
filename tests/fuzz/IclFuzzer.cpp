#include <vector>

#include "FuzzTarget.h"
#include "Graphs/FormatICL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  try {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TICLGraphic reader;
    reader.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
  } catch (const EColorConversionError&) {
  } catch (const EGraphicCompression&) {
  } catch (const EOutOfResources&) {
  } catch (const EStreamError&) {
  }
  return 0;
}
