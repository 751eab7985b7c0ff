#pragma once
// TPlayerMod: the back-end of tracker modules (the module extensions), over the module library
// of ours (ModLibrary.h). Positions are order positions, shown by the bar as if they were
// seconds.

#include "media/player/GenericPlayer.h"

namespace pixolet {

class TPlayerMod : public TGenericPlayer {
 public:
  ~TPlayerMod() override;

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

 private:
  bool initialized_ = false;
};

}  // namespace pixolet
