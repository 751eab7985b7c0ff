#pragma once
// The back-ends this program plays with, made as the play manager needs them.

#include <memory>

#include "media/player/PlayManager.h"
#include "platform/waveout/MessageQueue.h"

namespace pixolet {

// The MP3, Ogg Vorbis and module back-ends; null for the movie kinds, which cannot play yet.
// owner reaches the thread of the transport bar, which hosts the Ogg back-end's wave output.
std::unique_ptr<TGenericPlayer> MakeAudioBackend(TBackendKind kind, TPost owner);

}  // namespace pixolet
