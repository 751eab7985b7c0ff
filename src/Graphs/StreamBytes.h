#pragma once
// The bytes from a stream's position to its end, for readers that parse a span: a view of a
// TMemoryStream's own bytes, or a copy read into holder for other streams. The stream's
// position is left where it was.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Stream.h"

namespace pixolet {

inline std::span<const uint8_t> StreamBytes(TStream& stream, std::vector<uint8_t>& holder) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return memory->Remaining();
  const int64_t start = stream.Position();
  holder.resize(static_cast<size_t>(stream.Size() > start ? stream.Size() - start : 0));
  holder.resize(stream.Read(holder.data(), holder.size()));
  stream.SetPosition(start);
  return holder;
}

}  // namespace pixolet
