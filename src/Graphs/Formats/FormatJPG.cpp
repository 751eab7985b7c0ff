#include "Graphs/Formats/FormatJPG.h"

#include "Graphs/Decoders/ExpansionLimits.h"
#include "platform/graphics/DecodeLimits.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <vector>

namespace pixolet {

struct TJpegDecompressor::Context {
  jpeg_decompress_struct info{};
  struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
  } error{};
  bool created = false;
};

namespace {

using Context = TJpegDecompressor::Context;

void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Context::ErrorManager*>(info->err)->jump, 1);
}

// A stream that ends early makes libjpeg warn and invent an end marker; the picture would be
// partly gray, so that warning is an error here, except in the last row of blocks of a
// sequential picture, where it only means that the end marker is missing (the decoder reads a
// few bits ahead). Other warnings (stray bytes) are tolerated.
void EmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  if (info->err->msg_code == JWRN_JPEG_EOF && info->is_decompressor) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->progressive_mode || d->input_iMCU_row + 1 < d->total_iMCU_rows) ErrorExit(info);
  }
  ++info->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

// The guarded calls. Each holds the setjmp and only trivially destructible locals, so the
// longjmp from ErrorExit crosses nothing but libjpeg's C frames.
bool GuardedCreate(Context* c) {
  if (setjmp(c->error.jump)) return false;
  jpeg_create_decompress(&c->info);
  c->created = true;
  return true;
}

bool GuardedReadHeader(Context* c, const uint8_t* data, size_t size, bool requireImage) {
  if (setjmp(c->error.jump)) return false;
  jpeg_mem_src(&c->info, data, static_cast<unsigned long>(size));
  const int result = jpeg_read_header(&c->info, requireImage ? TRUE : FALSE);
  return result == (requireImage ? JPEG_HEADER_OK : JPEG_HEADER_TABLES_ONLY);
}

bool GuardedStart(Context* c) {
  if (setjmp(c->error.jump)) return false;
  jpeg_start_decompress(&c->info);
  return true;
}

bool GuardedRead(Context* c, uint8_t* const* rows, unsigned maxRows, unsigned* got) {
  if (setjmp(c->error.jump)) return false;
  *got = jpeg_read_scanlines(&c->info, const_cast<JSAMPARRAY>(rows), maxRows);
  return true;
}

// What libjpeg may allocate for one picture (progressive pictures buffer every coefficient).

}  // namespace

TJpegDecompressor::TJpegDecompressor(std::string format)
    : context_(std::make_unique<Context>()), format_(std::move(format)) {
  Context& c = *context_;
  c.info.err = jpeg_std_error(&c.error.pub);
  c.error.pub.error_exit = ErrorExit;
  c.error.pub.emit_message = EmitMessage;
  c.error.pub.output_message = OutputMessage;
  if (!GuardedCreate(&c)) throw EOutOfResources("Out of system resources");
  c.info.mem->max_memory_to_use = kMaxJpegMemory;
}

TJpegDecompressor::~TJpegDecompressor() {
  if (context_->created) jpeg_destroy_decompress(&context_->info);
}

void TJpegDecompressor::Fail() const {
  ThrowInvalid(format_);
}

jpeg_decompress_struct& TJpegDecompressor::Info() {
  return context_->info;
}

void TJpegDecompressor::LoadTables(std::span<const uint8_t> tables) {
  if (tables.empty() || !GuardedReadHeader(context_.get(), tables.data(), tables.size(), false))
    Fail();
}

void TJpegDecompressor::ReadHeader(std::span<const uint8_t> data) {
  if (data.empty() || !GuardedReadHeader(context_.get(), data.data(), data.size(), true)) Fail();
}

void TJpegDecompressor::Start() {
  if (!GuardedStart(context_.get())) Fail();
}

unsigned TJpegDecompressor::ReadRows(uint8_t* const* rows, unsigned maxRows) {
  unsigned got = 0;
  if (!GuardedRead(context_.get(), rows, maxRows, &got) || got == 0) Fail();
  return got;
}

void TJpegDecompressor::Abort() {
  jpeg_abort_decompress(&context_->info);
}

bool TJPEGGraphic::FillProperties(jpeg_decompress_struct& info) {
  const int64_t w = info.image_width, h = info.image_height;
  if (w <= 0 || h <= 0 || w * h > kMaxBitmapPixels) return false;
  const bool gray = info.num_components == 1;
  properties_.Width = fullWidth_ = static_cast<int32_t>(w);
  properties_.Height = fullHeight_ = static_cast<int32_t>(h);
  properties_.ColorScheme = csRGB;
  properties_.BitsPerSample = 8;
  properties_.SamplesPerPixel = static_cast<uint8_t>(info.num_components);
  properties_.BitsPerPixel = gray ? 8 : 24;
  properties_.Compression = ctJPEG;
  properties_.Interlaced = info.progressive_mode;
  if (info.density_unit != 0) {
    properties_.XResolution = info.X_density;
    properties_.YResolution = info.Y_density;
  }
  return true;
}

bool TJPEGGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> holder;
  TJpegDecompressor jpeg("JPEG");
  try {
    jpeg.ReadHeader(StreamBytes(stream, holder));
  } catch (const EInvalidGraphic&) {
    return false;
  }
  return FillProperties(jpeg.Info());
}

namespace {

// Whether the file's bytes can code every 8 x 8 block of its components (at the scale 1/1,
// whatever the decode scale): a few bytes claiming a huge picture are damaged.
bool BlocksFitTheData(const jpeg_decompress_struct& info, size_t bytes) {
  uint64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c)
    blocks += uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
  return blocks <= SaturatingMultiply(bytes, info.arith_code ? kMaxJpegBlocksPerArithmeticByte
                                                             : kMaxJpegBlocksPerHuffmanByte);
}

}  // namespace

void TJPEGGraphic::LoadFromStream(TStream& stream) {
  // One header read serves both the properties and the decoding.
  TCommonGraphic::ReadProperties(stream, 0);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> data = StreamBytes(stream, holder);
  TJpegDecompressor jpeg("JPEG");
  jpeg.ReadHeader(data);
  jpeg_decompress_struct& info = jpeg.Info();
  if (!FillProperties(info) || !BlocksFitTheData(info, data.size())) ThrowInvalid("JPEG");

  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(scale_);
  const bool gray = info.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg.Start();

  TColorManager& colors = ColorManager();
  colors.SetSource(8, gray ? 1 : 3, gray ? csG : csRGB, 0);
  colors.SetTargetFromSource();
  PrepareBitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (gray) SetPalette(colors.CreateGrayscalePalette(false));

  const unsigned width = info.output_width, height = info.output_height;
  if (cmyk) {
    // Adobe writers store the inks inverted (0 is full ink).
    const bool inverted = info.saw_Adobe_marker;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    uint8_t* rows[1] = {row.data()};
    for (unsigned y = 0; y < height; ++y) {
      jpeg.ReadRows(rows, 1);
      uint8_t* out = ScanLine(static_cast<int>(y));
      for (unsigned x = 0; x < width; ++x, out += 3) {
        const uint8_t* p = &row[x * 4];
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int i = 0; i < 3; ++i) {
          const unsigned c = inverted ? p[i] : 255u - p[i];
          out[2 - i] = static_cast<uint8_t>((c * k + 127) / 255);
        }
      }
    }
  } else {
    // libjpeg writes blue-green-red (or gray) straight into the bitmap's rows.
    std::vector<uint8_t*> rows(height);
    for (unsigned y = 0; y < height; ++y) rows[y] = ScanLine(static_cast<int>(y));
    for (unsigned y = 0; y < height;) y += jpeg.ReadRows(rows.data() + y, height - y);
  }
  jpeg.Abort();
}

namespace {

// The size libjpeg gives a side at a scale of 1/denominator.
int ScaledSide(int side, int denominator) {
  return (side + denominator - 1) / denominator;
}

}  // namespace

TJPEGGraphic::TScale JpegScaleForBox(int width, int height, int boxWidth, int boxHeight) {
  using S = TJPEGGraphic::TScale;
  for (S s : {S::jsEighth, S::jsQuarter, S::jsHalf}) {
    const int d = static_cast<int>(s);
    if (ScaledSide(width, d) > boxWidth || ScaledSide(height, d) > boxHeight) return s;
  }
  return S::jsFullSize;
}

void LoadJpegForBox(TJPEGGraphic& jpeg, TStream& stream, int boxWidth, int boxHeight) {
  TJPEGGraphic::TScale scale = TJPEGGraphic::TScale::jsFullSize;
  if (jpeg.ReadProperties(stream, 0))
    scale = JpegScaleForBox(jpeg.Properties().Width, jpeg.Properties().Height, boxWidth, boxHeight);
  jpeg.SetScale(scale);
  jpeg.LoadFromStream(stream);
}

}  // namespace pixolet
