/*
 * Maps the generic player's calls onto the MP3 library, keeping Position in milliseconds with 1 as
 * the start and the end flag in MP3Done.
 */
#include "media/audio/PlayerMP3.h"

#include <exception>

#include "media/audio/Mp3Library.h"

namespace pixolet {

int32_t MP3Done = 0;

TPlayerMP3::~TPlayerMP3() {
  // Only Close is called here; deinit is left to Done.
  if (initialized_) mp3lib::Close();
}

void TPlayerMP3::Init() {
  if (initialized_) return;
  mp3lib::init();
  initialized_ = true;
  TimeUnit = 1000;
}

void TPlayerMP3::Done() {
  if (!initialized_) return;
  mp3lib::Stop();
  mp3lib::Close();
  mp3lib::deinit();
  initialized_ = false;
}

void TPlayerMP3::Open() {
  Position = 1;
  // Open may throw when the sound device cannot play the file, and then Length is not set.
  mp3lib::Open(FileName.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
  Length = mp3lib::GetLength();
}

void TPlayerMP3::Close() {
  mp3lib::Stop();
  mp3lib::Close();
}

void TPlayerMP3::Play() {
  mp3lib::Seek(1);
  mp3lib::Play(1, -1, &MP3Done);
}

void TPlayerMP3::Pause() {
  Position = mp3lib::GetCurrentPos();
  mp3lib::Stop();
}

void TPlayerMP3::Resume() {
  try {
    // Plays from the position that Pause saved.
    mp3lib::Play(Position, -1, &MP3Done);
  } catch (const std::exception&) {
    // The original swallows what resuming raises.
  }
}

void TPlayerMP3::Stop() {
  mp3lib::Stop();
  Position = 1;
}

void TPlayerMP3::Seek(int32_t position) {
  Position = position;
  mp3lib::Seek(position);
  // Playing starts again at once, even after a pause.
  mp3lib::Play(position, -1, &MP3Done);
}

int32_t TPlayerMP3::GetPosition() {
  Position = mp3lib::GetCurrentPos();
  return Position;
}

bool TPlayerMP3::IsFinished() {
  return MP3Done != 0;
}

}  // namespace pixolet
