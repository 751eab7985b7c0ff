/*
 * Makes a new player for a back-end kind; only the Ogg one takes the owner post, and the movie
 * kinds return null.
 */
#include "media/audio/AudioBackends.h"

#include "media/audio/PlayerMP3.h"
#include "media/audio/PlayerMod.h"
#include "media/audio/PlayerOgg.h"

namespace pixolet {

std::unique_ptr<TGenericPlayer> MakeAudioBackend(TBackendKind kind, TPost owner) {
  switch (kind) {
    case TBackendKind::Mp3:
      return std::make_unique<TPlayerMP3>();
    case TBackendKind::Ogg:
      return std::make_unique<TPlayerOgg>(std::move(owner));
    case TBackendKind::Module:
      return std::make_unique<TPlayerMod>();
    case TBackendKind::QuickTime:
    case TBackendKind::MediaControl:
      break;
  }
  return nullptr;
}

}  // namespace pixolet
