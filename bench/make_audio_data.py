#!/usr/bin/env python3
"""Writes the audio benchmark's files into a folder: a long MP3 made of a corpus file's MPEG
frames repeated (its tags and Xing/Info frame left out, so the length is the frames'), a long
Ogg Vorbis file encoded by oggenc from a synthetic tune, and the corpus's longest modules.
Usage: make_audio_data.py CORPUS-DIR OUT-DIR"""

import math
import os
import shutil
import struct
import subprocess
import sys
import wave

BITRATES = {  # (MPEG-1, layer III) and (MPEG-2/2.5, layer III), kbit/s by index
    1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mpeg_frames(data):
    """The layer III audio frames of an MPEG file, without its tags and Xing/Info frame."""
    pos = 0
    if data[:3] == b"ID3":
        size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
        pos = 10 + size
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    frames = []
    while pos + 4 <= end:
        b1, b2, b3 = data[pos + 1], data[pos + 2], data[pos + 3]
        if data[pos] != 0xFF or (b1 & 0xE0) != 0xE0:
            pos += 1
            continue
        version = (b1 >> 3) & 3  # 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        bitrate_index, rate_index, padding = b2 >> 4, (b2 >> 2) & 3, (b2 >> 1) & 1
        if version == 1 or bitrate_index in (0, 15) or rate_index == 3:
            pos += 1
            continue
        bitrate = BITRATES[1 if version == 3 else 2][bitrate_index] * 1000
        rate = RATES[version][rate_index]
        length = (144 if version == 3 else 72) * bitrate // rate + padding
        frame = data[pos:pos + length]
        if b"Xing" not in frame[:64] and b"Info" not in frame[:64]:
            frames.append(frame)
        pos += length
    return b"".join(frames)


def tune(path, seconds, rate=44100):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        out = bytearray()
        for i in range(seconds * rate):
            t = i / rate
            note = 220 * 2 ** ((int(t * 4) % 12) / 12)
            left = 6000 * math.sin(2 * math.pi * note * t) + 1500 * math.sin(2 * math.pi * 3 * note * t)
            right = 6000 * math.sin(2 * math.pi * note * 1.5 * t)
            out += struct.pack("<hh", int(left), int(right))
        w.writeframes(bytes(out))


def main(corpus, out):
    os.makedirs(out, exist_ok=True)
    mp3 = os.path.join(out, "long.mp3")
    if not os.path.exists(mp3):
        frames = mpeg_frames(open(os.path.join(corpus, "mp3/tiny_cbr.mp3"), "rb").read())
        with open(mp3, "wb") as f:
            f.write(frames * 3000)  # about 23 minutes
    ogg = os.path.join(out, "long.ogg")
    if not os.path.exists(ogg):
        wav = os.path.join(out, "tune.wav")
        tune(wav, 300)
        subprocess.run(["oggenc", "-Q", "-q", "5", "-o", ogg, wav], check=True)
        os.remove(wav)
    for name in ("xmp_st22_tempo.stm", "xmp_ode2ptk.mod"):
        target = os.path.join(out, name)
        if not os.path.exists(target):
            shutil.copyfile(os.path.join(corpus, "module", name), target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
