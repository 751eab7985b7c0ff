/*
 * Reads untrusted bytes with the BMP reader and catches only the five picture error types; any
 * other exception escapes the target.
 */
#include <vector>

#include "FuzzTarget.h"
#include "Graphs/FormatBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  try {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    // Unlike LoadPicture, no header probe bounds the claimed picture size first.
    TBMPGraphic reader;
    reader.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
  } catch (const EColorConversionError&) {
  } catch (const EGraphicCompression&) {
  } catch (const EOutOfResources&) {
  } catch (const EStreamError&) {
  }
  return 0;
}
