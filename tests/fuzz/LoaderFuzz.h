#pragma once
// Shared by the loader-framework fuzz shims: runs a load and swallows only the errors that the
// framework's codecs raise by design; a picture that was read must survive being
// written and read again unchanged (a difference aborts: it is a finding).

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "GraphicFuzz.h"
#include "Graphs/ImageSource/LinearBitmap.h"

namespace pixolet::fuzz {

template <typename F>
void GuardedLoader(F&& f) {
  try {
    Guarded(f);
  } catch (const ELinearBitmap&) {
  }
}

inline bool SameBitmap(const TLinearBitmap& a, const TLinearBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         std::equal(a.Map(), a.Map() + a.Size(), b.Map()) &&
         (!a.HasPalette() || std::equal(a.Palette(), a.Palette() + 768, b.Palette()));
}

// Loads the bytes with the loader and, when that works and the loader writes pictures of that
// size (sides below maxSide), writes the picture and reads it back.
template <typename Loader>
void LoadAndWriteBack(const uint8_t* data, size_t size, std::string_view extension,
                      int maxSide = 1 << 30) {
  TLinearBitmap bitmap;
  GuardedLoader([&] {
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    Loader().LoadFromStream(in, extension, bitmap);
  });
  if (!bitmap.Present() || !Loader().CanSave(extension)) return;
  if (bitmap.Width() >= maxSide || bitmap.Height() >= maxSide) return;
  TMemoryStream out;
  Loader().SaveToStream(out, extension, bitmap);
  out.SetPosition(0);
  TLinearBitmap back;
  Loader().LoadFromStream(out, extension, back);
  if (!SameBitmap(bitmap, back)) std::abort();
}

}  // namespace pixolet::fuzz
