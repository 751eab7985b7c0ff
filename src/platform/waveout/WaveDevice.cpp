/*
 * Chooses the device by name: the two null devices by theirs, any other name as an ALSA output.
 */
#include "platform/waveout/WaveDevice.h"

#include <cstdlib>

#include "platform/waveout/AlsaWaveDevice.h"
#include "platform/waveout/NullWaveDevice.h"

namespace pixolet {

std::string WaveDeviceName() {
  const char* name = std::getenv("PIXOLET_AUDIO_DEVICE");
  // An empty PIXOLET_AUDIO_DEVICE counts as unset.
  return name && *name ? name : "default";
}

std::unique_ptr<TWaveDevice> MakeWaveDevice(const std::string& name) {
  if (name == "null") return std::make_unique<TNullWaveDevice>();
  if (name == "null-realtime") return std::make_unique<TNullWaveDevice>(true);
  return std::make_unique<TAlsaWaveDevice>(name);
}

}  // namespace pixolet
