#pragma once
// TGenericPlayer: what every playback back-end is to the player framework. The framework
// talks to a back-end only through the eleven operations below; positions are in the
// back-end's own units, TimeUnit of them per second.

#include <cstdint>
#include <string>

namespace pixolet {

struct TVideoRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TVideoRect&) const = default;
};

class TGenericPlayer {
 public:
  virtual ~TGenericPlayer() = default;

  std::string FileName;
  int32_t Length = 0;    // 0 until Open succeeds
  int32_t Position = 0;  // the last known position
  int32_t TimeUnit = 0;  // units per second, set by Init

  void SetFileName(const std::string& name) {
    FileName = name;
    Length = 0;
  }

  virtual void Init() {}
  virtual void Done() {}
  virtual void Open() {}
  virtual void Close() {}
  virtual void Play() {}
  virtual void Pause() {}
  virtual void Resume() {}
  virtual void Stop() {}
  virtual void Seek(int32_t /*position*/) {}
  virtual int32_t GetPosition() { return 0; }
  virtual bool IsFinished() { return Position >= Length; }
};

// The movie back-ends also show pictures: their natural video rectangle is recorded at Open,
// and they draw into a display (a native panel of the view) at a rectangle.
class TVideoPlayer : public TGenericPlayer {
 public:
  TVideoRect VideoRect;
  virtual void SetDisplay(void* panel, const TVideoRect& rect) = 0;
};

}  // namespace pixolet
