#!/usr/bin/env bash
# Writes the media of tests/data/media anew with FFmpeg's command-line tool (Debian's package
# ffmpeg, which the build does not need: the media are kept in the repository). Each is small:
# a moving test picture of 32 x 32 at 10 frames a second and a tone, 1 s or less.
# It writes the media fuzz target's corpus (tests/fuzz/corpus/media) too; given a folder, both
# go there.
#   scripts/make_media_fixtures.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/tests/data/media"}
corpus=${1:+"$1/corpus"}
corpus=${corpus:-"$root/tests/fuzz/corpus/media"}
mkdir -p "$out" "$corpus"
out=$(cd "$out" && pwd)
corpus=$(cd "$corpus" && pwd)
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
picture=(-f lavfi -i testsrc=size=32x32:rate=10)
tone=(-f lavfi -i sine=frequency=440:sample_rate=22050)
# A still picture to attach as a cover.
ff -f lavfi -i testsrc=size=32x32:rate=1 -frames:v 1 "${exact[@]}" cover.png

# Media FFmpeg gives a video stream without a frame rate (0/0): every Ogg video, a clip of one
# picture in MPEG streams (the transport stream's with a tone) and ASF, a WMV with one byte of its first data packet changed, and
# covers beside sound (MP3, MP4 sound, FLAC, Matroska sound).
ff "${picture[@]}" -t 1 -c:v libtheora "${exact[@]}" theora.ogv
ff "${picture[@]}" "${tone[@]}" -t 1 -c:v libtheora -pix_fmt yuv444p -c:a libvorbis "${exact[@]}" theora-444-sound.ogv
ff "${picture[@]}" -t 1 -c:v libvpx "${exact[@]}" -f ogg vp8.ogv
ff -f lavfi -i testsrc=size=32x32:rate=10:duration=0.1 "${tone[@]}" -t 1 -c:v mpeg2video -c:a mp2 "${exact[@]}" one-picture.ts
ff "${picture[@]}" -frames:v 1 -c:v mpeg2video "${exact[@]}" -f mpeg one-picture.mpg
ff "${picture[@]}" -frames:v 1 -c:v wmv2 "${exact[@]}" one-picture.asf
ff "${picture[@]}" "${tone[@]}" -t 1 -c:v wmv2 -c:a wmav2 -b:a 32k "${exact[@]}" clip.wmv
# The byte 54 bytes into the data object (its first packet) set to 0.
python3 - <<'PY'
data = bytearray(open('clip.wmv', 'rb').read())
at = data.find(bytes.fromhex('3626b2758e66cf11a6d900aa0062ce6c')) + 54
data[at] = 0
open('changed.wmv', 'wb').write(data)
PY
rm clip.wmv
ff "${tone[@]}" -i cover.png -t 1 -map 0 -map 1 -c:a libmp3lame -c:v mjpeg -disposition:v attached_pic "${exact[@]}" cover.mp3
ff "${tone[@]}" -i cover.png -t 1 -map 0 -map 1 -c:a aac -c:v png -disposition:v attached_pic "${exact[@]}" cover.m4a
ff "${tone[@]}" -i cover.png -t 1 -map 0 -map 1 -c:a flac -c:v png -disposition:v attached_pic "${exact[@]}" cover.flac
ff "${tone[@]}" -t 1 -c:a libvorbis -attach cover.png -metadata:s:t mimetype=image/png "${exact[@]}" cover.mka
# An Ogg Vorbis sound with a cover in its comments (FLAC's picture block), which FFmpeg reads as
# a picture marked as attached.
block=$(python3 - <<'PY'
import base64, struct
png = open('cover.png', 'rb').read()
mime = b'image/png'
print(base64.b64encode(struct.pack('>II', 3, len(mime)) + mime + struct.pack('>IIIIII', 0, 32, 32, 24, 0, len(png)) + png).decode())
PY
)
ff "${tone[@]}" -t 1 -c:a libvorbis -metadata METADATA_BLOCK_PICTURE="$block" -fflags +bitexact -flags:a +bitexact cover.ogg

# Sounds FFmpeg's prober picks with a score it doubts, which FFmpeg plays: a click of 0.05 s in
# MP3 and AC-3 and one of 0.1 s in MP2, and MP3s of 1 s with other bytes before their first
# frame.
ff "${tone[@]}" -t 0.05 -c:a libmp3lame "${exact[@]}" click.mp3
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.1 -c:a mp2 "${exact[@]}" click.mp2
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.05 -c:a ac3 "${exact[@]}" click.ac3
ff "${tone[@]}" -t 1 -c:a libmp3lame "${exact[@]}" -write_xing 0 -id3v2_version 0 tone-1s.mp3
{ head -c 100 /dev/zero | tr '\0' 'x'; cat tone-1s.mp3; } > junk-100.mp3
{ head -c 4096 /dev/zero | tr '\0' '\7'; cat tone-1s.mp3; } > junk-4096.mp3
rm tone-1s.mp3

# Ordinary media that play: a sound in WAV and MP3, and a small video in each container the
# player takes.
ff "${tone[@]}" -t 1 -c:a pcm_s16le "${exact[@]}" tone.wav
ff "${tone[@]}" -t 1 -c:a libmp3lame "${exact[@]}" tone.mp3
ff "${picture[@]}" -t 1 -c:v mpeg4 "${exact[@]}" clip.avi
ff "${picture[@]}" -t 1 -c:v mpeg4 "${exact[@]}" clip.mp4
ff "${picture[@]}" -t 1 -c:v mpeg4 "${exact[@]}" clip.mkv
ff "${picture[@]}" -t 1 -c:v libvpx "${exact[@]}" clip.webm
ff "${picture[@]}" -t 1 -c:v wmv2 "${exact[@]}" clip.wmv
ff "${picture[@]}" -t 1 -c:v mpeg2video "${exact[@]}" -f mpeg clip.mpg
ff "${picture[@]}" -t 1 -c:v mpeg2video "${exact[@]}" clip.ts
rm cover.png

# Videos Qt's FFmpeg backend showed wrongly or ended the program on: paletted (an 8-bit AVI, a
# PNG-coded QuickTime clip), Sorenson Video (4:1:0) and a Cinepak clip of 1920 x 1080; a clip
# whose WavPack sound starts 8 s in, after the part FFmpeg reads for the streams; one flat
# picture of 8192 x 8192, and a second of 8K (7680 x 4320) and of 6K (6144 x 3456) video; a raw
# E-AC-3 sound.
ff "${picture[@]}" -t 1 -c:v rawvideo -pix_fmt pal8 "${exact[@]}" pal8.avi
ff "${picture[@]}" -t 1 -c:v png -pix_fmt pal8 "${exact[@]}" pal8-png.mov
ff -f lavfi -i testsrc=size=320x240:rate=10 -t 0.5 -c:v svq1 "${exact[@]}" sorenson.mov
ff -f lavfi -i color=c=blue:size=1920x1080:rate=10 -t 0.2 -c:v cinepak "${exact[@]}" cinepak-1080.avi
ff -f lavfi -i testsrc=size=32x32:rate=5 -t 10 -itsoffset 8 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 2 \
  -map 0 -map 1 -c:v mpeg4 -c:a wavpack "${exact[@]}" late-wavpack.mkv
ff -f lavfi -i color=c=gray:size=8192x8192:rate=1 -frames:v 1 -c:v libx264 -preset ultrafast "${exact[@]}" big-8k.mkv
ff -f lavfi -i color=c=gray:size=7680x4320:rate=2 -t 1 -c:v libx264 -preset ultrafast "${exact[@]}" uhd-8k.mp4
ff -f lavfi -i color=c=gray:size=6144x3456:rate=2 -t 1 -c:v libx264 -preset ultrafast "${exact[@]}" video-6k.mkv
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.3 -c:a eac3 "${exact[@]}" tone.eac3

# Streams that come after the part FFmpeg reads for the streams (7 s of an MPEG stream, and the
# last 250 kB, where it looks for the end): 8 s of video, then 2 s of it with three sounds,
# then 260 kB of padding (padding packets, null packets) and a second of the video at 18 s, so
# that the middle, where the element opens a medium, lies among the new streams.
sounds=(-f lavfi -i sine=frequency=440:sample_rate=22050 -f lavfi -i sine=frequency=550:sample_rate=22050
        -f lavfi -i sine=frequency=660:sample_rate=22050)
moving=(-f lavfi -i testsrc=size=32x32:rate=25)
for f in mpeg:mpg:mpeg1video mpegts:ts:mpeg2video; do
  IFS=: read -r format e codec <<< "$f"
  tables=(); [ "$format" = mpegts ] && tables=(-tables_version 1)
  ff "${moving[@]}" -t 8 -c:v "$codec" "${exact[@]}" -f "$format" head.$e
  ff "${moving[@]}" "${sounds[@]}" -t 2 -map 0 -map 1 -map 2 -map 3 -c:v "$codec" -c:a mp2 -b:a 32k \
    -output_ts_offset 8 "${tables[@]}" "${exact[@]}" -f "$format" new.$e
  [ "$format" = mpegts ] && tables=(-tables_version 2)
  ff "${moving[@]}" -t 1 -c:v "$codec" -output_ts_offset 18 "${tables[@]}" "${exact[@]}" -f "$format" tail.$e
done
python3 - <<'PY'
open('pad.mpg', 'wb').write((b'\x00\x00\x01\xbe' + (65000).to_bytes(2, 'big') + b'\xff' * 65000) * 4)
open('pad.ts', 'wb').write((b'\x47\x1f\xff\x10' + b'\xff' * 184) * 1400)
PY
for e in mpg ts; do
  cat head.$e new.$e pad.$e tail.$e > late-streams.$e
  rm head.$e new.$e pad.$e tail.$e
done

# Sounds whose channels change near their end, stereo for 2 s, then mono for 0.3 s: two MP3s
# joined, a chained Ogg Vorbis and Ogg Opus (two files one after the other), a transport
# stream's MP2. The backend makes its resampler for the channels of the sound it has read ahead
# when the first sound arrives, at the start or at the middle: stereo.
for f in mp3:libmp3lame:mp3 ogg:libvorbis:ogg opus:libopus:ogg ts:mp2:mpegts; do
  IFS=: read -r e codec format <<< "$f"
  rate=22050; [ "$codec" = libopus ] && rate=48000
  for ch in 2 1; do
    ff -f lavfi -i sine=frequency=440:sample_rate=$rate -t $([ $ch = 2 ] && echo 2 || echo 0.3) -ac $ch \
      -c:a "$codec" "${exact[@]}" -f "$format" part$ch.$e
  done
  cat part2.$e part1.$e > mono-midway.$e
  rm part2.$e part1.$e
done

# A Matroska sound (PCM) whose track says it has a sample rate of 0.
ff -f lavfi -i sine=frequency=440:sample_rate=22050 -t 0.5 -c:a pcm_s16le "${exact[@]}" rate.mka
python3 - <<'PY'
import struct
data = bytearray(open('rate.mka', 'rb').read())
at = data.index(b'\xb5\x88' + struct.pack('>d', 22050.0)) + 2
data[at:at + 8] = struct.pack('>d', 0.0)
open('no-rate.mka', 'wb').write(data)
PY
rm rate.mka

# The media fuzz target's corpus (tests/fuzz/corpus/media): a medium of each reader the player
# takes, and one of none, each as "<ending>\n<bytes>".
entry() { { printf '%s\n' "$1"; cat "$2"; } > "$corpus/$3"; }
short=(-f lavfi -i sine=frequency=440:sample_rate=22050 -t 0.2)
ff "${short[@]}" -c:a aac -f adts "${exact[@]}" short.aac
ff "${short[@]}" -c:a pcm_s16be "${exact[@]}" short.aiff
ff "${short[@]}" -c:a pcm_s16be "${exact[@]}" short.au
ff "${short[@]}" -c:a pcm_u8 "${exact[@]}" short.wav
python3 -c "import sys; sys.stdout.buffer.write(b'#!AMR\n' + (b'\x3c' + bytes(31)) * 10)" > short.amr
for e in aac aiff au wav amr; do entry "$e" "short.$e" "$e"; rm "short.$e"; done
entry mp3 click.mp3 mp3
entry ac3 click.ac3 ac3
entry eac3 tone.eac3 eac3
entry avi pal8.avi avi-paletted
entry mkv big-8k.mkv matroska-large
entry flac cover.flac flac-cover
entry ogv vp8.ogv ogg-untimed
entry wmv clip.wmv asf
entry avi clip.avi avi
# A video whose header says 20000 x 20000 pixels, more than FFmpeg decodes.
python3 - "$corpus/avi-huge" <<'PY'
import struct, sys
data = bytearray(open('clip.avi', 'rb').read())
at = data.find(b'strf') + 12
data[at:at + 8] = struct.pack('<ii', 20000, 20000)
open(sys.argv[1], 'wb').write(b'avi\n' + data)
PY
entry mp4 clip.mp4 mov
entry mkv clip.mkv matroska
entry mpg clip.mpg mpeg
entry ts clip.ts mpegts
printf 'dat\nno medium at all\n' > "$corpus/none"
printf 'mp3\njust words, no sound\n' > "$corpus/mp3-words"
# A WAV of 65 channels, more than FFmpeg's resampler takes.
python3 - "$corpus/wav-channels" <<'PY'
import struct, sys
channels, rate, frames = 65, 8000, 400
data = bytes((i * 7) & 0xff for i in range(frames * channels * 2))
fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * channels * 2, channels * 2, 16)
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
open(sys.argv[1], 'wb').write(b'wav\n' + b'RIFF' + struct.pack('<I', len(body)) + body)
PY
