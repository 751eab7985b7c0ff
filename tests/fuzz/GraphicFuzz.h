#pragma once
// Shared by the reader and decompressor fuzz shims: runs a decode and swallows only the errors
// that picture code is specified to raise; anything else escapes and is a finding.

#include <cstdint>
#include <vector>

#include "Graphs/CommonGraphic.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/Stream.h"

namespace pixolet::fuzz {

// Pictures larger than this are skipped: memory is bounded by the claimed size, which is
// allowed up to 2^28 pixels, more than a fuzzer's memory limit.
inline constexpr int64_t kMaxFuzzPixels = int64_t{1} << 22;

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const EInvalidGraphic&) {
  } catch (const EColorConversionError&) {
  } catch (const EGraphicCompression&) {
  } catch (const EOutOfResources&) {
  } catch (const EStreamError&) {
  }
}

// Loads the bytes with a reader of type Reader when its header claims a fuzzable size.
template <typename Reader>
void LoadPicture(std::vector<uint8_t> bytes) {
  Guarded([&] {
    TMemoryStream stream(std::move(bytes));
    Reader probe;
    if (probe.ReadProperties(stream, 0) &&
        int64_t{probe.Properties().Width} * probe.Properties().Height > kMaxFuzzPixels)
      return;
    stream.SetPosition(0);
    Reader reader;
    reader.LoadFromStream(stream);
  });
}

template <typename Reader>
void LoadPicture(const uint8_t* data, size_t size) {
  LoadPicture<Reader>(std::vector<uint8_t>(data, data + size));
}

}  // namespace pixolet::fuzz
