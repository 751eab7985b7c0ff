/*
 * Encodes a bitmap to JPEG in a memory buffer with libjpeg and then writes it to the stream.
 * SaveJpeg chooses gray or BGR input and converts other formats to a 24-bit copy. GuardedCompress
 * runs the whole libjpeg session, and library errors longjmp back to it. Either way SaveJpeg
 * destroys the session, frees the buffer and throws on failure.
 */
#include "Graphs/Formats/JPEGEncoder.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
// clang-format on

#include <algorithm>

#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

namespace {

struct Session {
  jpeg_compress_struct info{};
  // pub comes first so that ErrorExit can cast the library's err pointer back to the whole record.
  struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
  } error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
};

void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Session::ErrorManager*>(info->err)->jump, 1);
}

// Drops libjpeg's warning and trace text instead of printing it.
void OutputMessage(j_common_ptr) {}

// Holds the setjmp; only C frames lie between it and ErrorExit.
bool GuardedCompress(Session* s, const TBitmap* bitmap, int quality, bool gray) {
  // A longjmp skips destructors, so this frame holds no objects that need them. Cleanup is left to
  // SaveJpeg through the session fields.
  if (setjmp(s->error.jump)) return false;
  jpeg_create_compress(&s->info);
  s->created = true;
  jpeg_mem_dest(&s->info, &s->buffer, &s->size);
  s->info.image_width = static_cast<JDIMENSION>(bitmap->Width());
  s->info.image_height = static_cast<JDIMENSION>(bitmap->Height());
  s->info.input_components = gray ? 1 : 3;
  s->info.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&s->info);
  jpeg_set_quality(&s->info, quality, TRUE);
  jpeg_start_compress(&s->info, TRUE);
  while (s->info.next_scanline < s->info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bitmap->ScanLine(static_cast<int>(s->info.next_scanline)));
    jpeg_write_scanlines(&s->info, &row, 1);
  }
  jpeg_finish_compress(&s->info);
  return true;
}

}  // namespace

bool IsGrayRamp(const TBitmap& bitmap) {
  const auto& palette = bitmap.Palette();
  if (bitmap.PixelFormat() != TPixelFormat::pf8bit || palette.size() != 256) return false;
  for (size_t i = 0; i < palette.size(); ++i)
    if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) return false;
  return true;
}

void SaveJpeg(const TBitmap& bitmap, TStream& stream, int quality) {
  if (bitmap.Empty()) ThrowInvalid("JPEG");
  const bool gray = IsGrayRamp(bitmap);
  TBitmap converted;
  const TBitmap* source = &bitmap;
  if (!gray && bitmap.PixelFormat() != TPixelFormat::pf24bit) {
    converted.Assign(bitmap);
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    source = &converted;
  }
  Session session;
  session.info.err = jpeg_std_error(&session.error.pub);
  session.error.pub.error_exit = ErrorExit;
  session.error.pub.output_message = OutputMessage;
  const bool ok = GuardedCompress(&session, source, std::clamp(quality, 0, 100), gray);
  // The session is destroyed only if creation was reached, even after an error. The buffer is
  // freed before the throw so it does not leak.
  if (session.created) jpeg_destroy_compress(&session.info);
  if (ok) stream.Write(session.buffer, session.size);
  std::free(session.buffer);
  if (!ok) ThrowInvalid("JPEG");
}

}  // namespace pixolet
