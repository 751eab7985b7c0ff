#pragma once
// The MP3 library of ours, with the calls the MP3 back-end makes and the behaviour it relies
// on: Play(from, to, done) plays from millisecond from to the end (to = -1) and keeps the
// 32-bit flag at done at 0 while playing, setting it to 1 when the end has been heard;
// GetLength and GetCurrentPos are milliseconds; Stop halts (a pause is a Stop that remembers
// the position); Seek sets where the next Play starts; position 1 is the start. Decoding is
// libmpg123's on the wave output's device thread; the output's owner thread is
// AudioLibraryPost()'s, from which every call is made. One file at a time, process-wide. Results:
// 0, or -1 when nothing is open.

#include <cstdint>

namespace pixolet::mp3lib {

// NOLINTBEGIN(readability-identifier-naming): the library's own names
int init();
void deinit();
// NOLINTEND(readability-identifier-naming)
// The eight further arguments of the original are accepted and unused. Throws EWaveOut when
// the sound device cannot play the file.
int Open(const char* fileName, int, int, int, int, int, int, int, int);
int GetLength();
int Play(int from, int to, int32_t* done);
int Stop();
int Seek(int position);
int GetCurrentPos();
int Close();

}  // namespace pixolet::mp3lib
