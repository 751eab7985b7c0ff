/*
 * Decodes JP2 files or raw codestreams held in memory, and encodes pictures losslessly, through
 * OpenJPEG. Decode chooses the codec by the leading signature, reads the header through a memory
 * stream from Jp2Stream, and checks the size and the component count before OpenJPEG decodes the
 * samples. ToPicture then uses Plane to turn the components into interleaved gray or
 * blue-green-red bytes. Encode goes the other way: ToImage builds an 8-bit OpenJPEG image, and a
 * reversible single-layer encoding is written into a MemorySink. Codecs, streams and images are
 * held by unique_ptrs, so every Fail throw releases them.
 */
#include "jp2/Jp2Codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "jp2/Jp2Stream.h"

namespace pixolet::jp2 {
namespace {

using plugin::Fail;
using plugin::Picture;

// StartsWith compares this with the first bytes of the data to recognise a JP2 file.
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
// The leading bytes of a raw codestream, checked only when the JP2 signature does not match.
constexpr uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
// Colour and alpha: gray, gray + alpha, RGB, RGBA and a little more.
constexpr uint32_t kMaxComponents = 5;

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// OpenJPEG prints to stderr by default; a plug-in stays silent and reports a result code.
void Quiet(const char*, void*) {}

void Silence(opj_codec_t* codec) {
  opj_set_info_handler(codec, Quiet, nullptr);
  opj_set_warning_handler(codec, Quiet, nullptr);
  opj_set_error_handler(codec, Quiet, nullptr);
}

bool StartsWith(const uint8_t* data, size_t size, const uint8_t* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// Reads one component as 8-bit samples on the image grid: signed samples are shifted to
// unsigned, other precisions scaled to 0..255, subsampled components repeated.
class Plane {
 public:
  // The sample index for every column and row is computed once here, so At is two lookups. A
  // precision of at most 31 keeps 1 << prec within int64.
  Plane(const opj_image_t& image, const opj_image_comp_t& c) : c_(c) {
    if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0) Fail(IMAGE_BAD_DATA);
    if (c.prec == 0 || c.prec > 31) Fail(IMAGE_UNSUPPORTED_PIXELS);
    max_ = (int64_t{1} << c.prec) - 1;
    offset_ = c.sgnd ? int64_t{1} << (c.prec - 1) : 0;
    const uint32_t width = image.x1 - image.x0;
    const uint32_t height = image.y1 - image.y0;
    columns_.resize(width);
    for (uint32_t x = 0; x < width; ++x) columns_[x] = Index(image.x0 + x, c.dx, c.x0, c.w);
    rows_.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows_[y] = Index(image.y0 + y, c.dy, c.y0, c.h);
  }

  // Scales with rounding: for 12-bit samples max_ is 4095, so 4095 gives 255 and 2048 gives (2048
  // * 255 + 2047) / 4095 = 128. Signed 8-bit samples get offset_ 128, so -128 maps to 0.
  uint8_t At(uint32_t x, uint32_t y) const {
    int64_t v = int64_t{c_.data[size_t{rows_[y]} * c_.w + columns_[x]]} + offset_;
    v = std::clamp<int64_t>(v, 0, max_);
    return static_cast<uint8_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  // The sample covering reference-grid position p, kept inside the component.
  static uint32_t Index(uint64_t p, uint32_t step, uint32_t first, uint32_t count) {
    // The ceiling of p / step, made relative to first and clamped to 0..count-1. For example, p 3
    // with step 2 and first 0 gives index 2.
    const uint64_t i = (p + step - 1) / step;
    if (i < first) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(i - first, count - 1));
  }

  // Only a reference is held, so the opj_image_t must outlive the Plane.
  const opj_image_comp_t& c_;
  int64_t max_ = 255;
  int64_t offset_ = 0;
  std::vector<uint32_t> columns_, rows_;
};

// Rounds to the nearest integer, then clamps: 260.4 gives 255 and -3.6 gives 0.
uint8_t Clamp8(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void ToPicture(const opj_image_t& image, const plugin::Limits& limits, Picture& picture) {
  if (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_EYCC)
    Fail(IMAGE_UNSUPPORTED_PIXELS);
  std::vector<const opj_image_comp_t*> colour;
  for (uint32_t i = 0; i < image.numcomps; ++i)
    if (!image.comps[i].alpha) colour.push_back(&image.comps[i]);
  if (colour.empty()) Fail(IMAGE_UNSUPPORTED_PIXELS);
  // With three or more colour components the first three are used as colour. With one or two, only
  // the first is used, as gray. Components flagged as alpha never reach this list.
  const int planes = colour.size() >= 3 ? 3 : 1;
  // The size is checked again here, because ToPicture depends on it and Decode is not its only
  // guard.
  if (image.x1 <= image.x0 || image.y1 <= image.y0) Fail(IMAGE_BAD_DATA);
  plugin::AllocatePicture(picture, image.x1 - image.x0, image.y1 - image.y0, planes, limits);
  const uint32_t width = picture.width, height = picture.height;
  uint8_t* out = picture.pixels.data();
  if (planes == 1) {
    const Plane gray(image, *colour[0]);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) *out++ = gray.At(x, y);
    return;
  }
  const Plane a(image, *colour[0]), b(image, *colour[1]), c(image, *colour[2]);
  const bool ycc = image.color_space == OPJ_CLRSPC_SYCC;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x, out += 3) {
      const int v0 = a.At(x, y), v1 = b.At(x, y), v2 = c.At(x, y);
      if (!ycc) {
        // Components come in red, green, blue order and are stored reversed, as blue, green, red.
        out[0] = static_cast<uint8_t>(v2), out[1] = static_cast<uint8_t>(v1);
        out[2] = static_cast<uint8_t>(v0);
        continue;
      }
      // Chroma is centred on 128. For example, a luma of 100 with a Cr sample of 228 gives cr 100
      // and red 100 + 140.2, rounded to 240.
      const double cb = v1 - 128.0, cr = v2 - 128.0;
      out[2] = Clamp8(v0 + 1.402 * cr);
      out[1] = Clamp8(v0 - 0.344136 * cb - 0.714136 * cr);
      out[0] = Clamp8(v0 + 1.772 * cb);
    }
}

}  // namespace

void Decode(const uint8_t* data, size_t size, const plugin::Limits& limits, Picture& picture) {
  OPJ_CODEC_FORMAT format;
  if (StartsWith(data, size, kJp2Signature, sizeof kJp2Signature))
    format = OPJ_CODEC_JP2;
  else if (StartsWith(data, size, kCodestreamSignature, sizeof kCodestreamSignature))
    format = OPJ_CODEC_J2K;
  else
    Fail(IMAGE_BAD_DATA);

  MemorySource source{data, size};
  StreamPtr stream = OpenReader(source);
  CodecPtr codec(opj_create_decompress(format));
  if (!stream || !codec) Fail(IMAGE_BAD_DATA);
  Silence(codec.get());
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) Fail(IMAGE_BAD_DATA);

  opj_image_t* raw = nullptr;
  // The image is owned right away, so it is destroyed even when the header read fails after
  // creating it.
  const bool header = opj_read_header(stream.get(), codec.get(), &raw);
  ImagePtr image(raw);
  if (!header || !image || image->numcomps == 0) Fail(IMAGE_BAD_DATA);
  // The size is checked before OpenJPEG allocates the components.
  const int64_t width = int64_t{image->x1} - image->x0, height = int64_t{image->y1} - image->y0;
  // With the default limit of 2^28, a 20000 x 20000 image (4 * 10^8 pixels) is refused here,
  // before any sample memory exists.
  if (width <= 0 || height <= 0 || width > limits.maxPixels / height) Fail(IMAGE_BAD_DATA);
  // OpenJPEG decodes every component: many of them (multispectral data) are refused.
  if (image->numcomps > kMaxComponents) Fail(IMAGE_UNSUPPORTED_PIXELS);
  // opj_end_decompress runs only after a successful decode, and a failure of either gives
  // IMAGE_BAD_DATA.
  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()))
    Fail(IMAGE_BAD_DATA);
  ToPicture(*image, limits, picture);
}

namespace {

// Reads 768 bytes, so the caller must first make sure the palette has that size; ToImage checks it
// before calling.
bool IsGrayRamp(const std::vector<uint8_t>& palette) {
  for (int i = 0; i < 256; ++i)
    if (palette[i * 3] != i || palette[i * 3 + 1] != i || palette[i * 3 + 2] != i) return false;
  return true;
}

// Enough resolution levels for the smaller side (OpenJPEG refuses more).
int Resolutions(int width, int height) {
  // Counts levels while the smaller side still halves to at least 1, capped at 6. A 16-pixel side
  // gives 5 and a 1-pixel side gives 1.
  int levels = 1;
  while (levels < 6 && (std::min(width, height) >> levels) > 0) ++levels;
  return levels;
}

ImagePtr ToImage(const Picture& picture) {
  // An 8-bit picture without a palette, or with the identity gray ramp, stays one component; any
  // other palette is expanded to RGB.
  const bool gray =
      picture.planes == 1 && (picture.palette.size() < 768 || IsGrayRamp(picture.palette));
  const int components = gray ? 1 : 3;
  // All three entries are filled, but only the first components of them are used.
  opj_image_cmptparm_t parameters[3];
  std::memset(parameters, 0, sizeof parameters);
  for (auto& p : parameters) {
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(picture.width);
    p.h = static_cast<OPJ_UINT32>(picture.height);
    p.prec = 8;
  }
  ImagePtr image(opj_image_create(static_cast<OPJ_UINT32>(components), parameters,
                                  gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
  if (!image) Fail(IMAGE_BAD_DATA);
  // The image area on the reference grid is set to the picture size, with no subsampling (dx = dy
  // = 1).
  image->x1 = static_cast<OPJ_UINT32>(picture.width);
  image->y1 = static_cast<OPJ_UINT32>(picture.height);
  const size_t count = size_t{image->x1} * image->y1;
  const uint8_t* in = picture.pixels.data();
  for (size_t i = 0; i < count; ++i) {
    if (gray) {
      image->comps[0].data[i] = in[i];
      continue;
    }
    // Blue-green-red, directly or through the palette.
    const uint8_t* bgr = picture.planes == 3 ? in + i * 3 : picture.palette.data() + in[i] * 3;
    image->comps[0].data[i] = bgr[2];
    image->comps[1].data[i] = bgr[1];
    image->comps[2].data[i] = bgr[0];
  }
  return image;
}

}  // namespace

std::vector<uint8_t> Encode(const Picture& picture, bool codestream) {
  // These checks run before ToImage, which relies on valid planes and dimensions.
  if (picture.planes != 1 && picture.planes != 3) Fail(IMAGE_UNSUPPORTED_PIXELS);
  if (picture.width <= 0 || picture.height <= 0) Fail(IMAGE_BAD_DATA);
  ImagePtr image = ToImage(picture);
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  // A rate of 0 with distortion allocation on, and the reversible wavelet (irreversible = 0),
  // makes the output lossless.
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  parameters.irreversible = 0;
  // The reversible colour transform is applied only to three-component images.
  parameters.tcp_mct = image->numcomps == 3 ? 1 : 0;
  parameters.numresolution = Resolutions(picture.width, picture.height);

  CodecPtr codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  MemorySink sink;
  StreamPtr stream = OpenWriter(sink);
  if (!codec || !stream) Fail(IMAGE_BAD_DATA);
  Silence(codec.get());
  if (!opj_setup_encoder(codec.get(), &parameters, image.get()) ||
      !opj_start_compress(codec.get(), image.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
    Fail(IMAGE_BAD_DATA);
  // The stream holds a pointer to the sink, so it is destroyed before the bytes are moved out.
  stream.reset();
  return std::move(sink.bytes);
}

}  // namespace pixolet::jp2
