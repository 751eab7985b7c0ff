#pragma once
// TPlayerMP3: the back-end of ".mp3" files, over the MP3 library of ours (Mp3Library.h).
// Positions are milliseconds; the start is position 1.

#include <cstdint>

#include "media/player/GenericPlayer.h"

namespace pixolet {

// Written by the library: 0 while playing, not 0 once the end has been heard.
extern int32_t MP3Done;

class TPlayerMP3 : public TGenericPlayer {
 public:
  ~TPlayerMP3() override;

  void Init() override;
  void Done() override;
  void Open() override;
  void Close() override;
  void Play() override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  void Seek(int32_t position) override;
  int32_t GetPosition() override;
  // The library's flag only, never the position.
  bool IsFinished() override;

 private:
  bool initialized_ = false;
};

}  // namespace pixolet
