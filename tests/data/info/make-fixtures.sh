#!/usr/bin/env bash
# Regenerates the information-step fixtures of this folder with the real tools that make such
# files: sox, lame, ffmpeg (audio, video), ImageMagick and exiftool (images), mingw-w64 binutils
# (PE images from the .rc sources beside this script). None of these is a build dependency; the
# outputs are committed. Run from anywhere: ./make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert=$(command -v convert-im6.q16 || command -v convert)
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# --- audio ---
sox -n -r 4000 -b 8 -c 1 tone-2.5s.wav synth 2.5 sine 440
sox -n -r 2000 -b 8 -c 6 six-channels.wav synth 0.25 sine 440
# An MP3 whose ID3v2 tag has only a title and whose ID3v1 tag has only an artist (the v1 block
# is cut from a second file tagged that way).
ff -f lavfi -i "sine=f=440:r=8000:d=1" -ac 1 -c:a libmp3lame -b:a 8k -fflags +bitexact \
   -id3v2_version 3 -write_id3v1 0 -metadata title="Version Two Title" "$work/v2.mp3"
# (no +bitexact and no -id3v2_version 0 here: either makes ffmpeg leave out the ID3v1 tag)
ff -f lavfi -i "sine=f=440:r=8000:d=1" -ac 1 -c:a libmp3lame -b:a 8k \
   -write_id3v1 1 -metadata artist="Version One Artist" -metadata genre="Jazz" "$work/v1.mp3"
cat "$work/v2.mp3" > mixed-tags.mp3
tail -c 128 "$work/v1.mp3" >> mixed-tags.mp3
ff -f lavfi -i "sine=f=440:r=8000:d=1" -ac 1 -c:a libmp3lame -b:a 8k -fflags +bitexact -map_metadata -1 \
   -id3v2_version 0 -write_id3v1 0 untagged.mp3
ff -f lavfi -i "sine=f=440:r=8000:d=1" -c:a libvorbis -ac 2 -fflags +bitexact \
   -metadata TITLE="Ogg Title" -metadata ARTIST="Ogg Artist" -metadata ALBUM="Ogg Album" \
   -metadata DATE="2004-05-12" -metadata GENRE="Ambient" -metadata COMMENT="Ogg comment" tagged.ogg
# ffmpeg stores a comment as DESCRIPTION; oggenc writes the COMMENT field itself.
oggenc -Q -q -1 -c "COMMENT=Written by oggenc" -c "DESCRIPTION=Not this one" -o comment-field.ogg tone-2.5s.wav
# ffmpeg writes ASF tags as extended attributes under the names given (so "WM/Year"), and a
# comment as a "Description" attribute instead of the content description's field.
ff -f lavfi -i "sine=f=440:r=8000:d=1" -ac 1 -c:a wmav2 -b:a 24k -fflags +bitexact \
   -metadata title="Wma Title" -metadata author="Wma Author" -metadata album="Wma Album" \
   -metadata "WM/Year=1999" -metadata genre="Classical" -metadata comment="Wma description" tagged.wma

# --- video ---
ff -f lavfi -i "testsrc=size=64x48:rate=5:duration=1" -f lavfi -i "sine=f=440:r=8000:d=1" \
   -c:v mpeg4 -vtag XVID -q:v 31 -c:a libmp3lame -ac 1 -b:a 8k -fflags +bitexact xvid-mp3.avi
ff -f lavfi -i "color=c=black:size=16x16:rate=1/60:duration=5400" -c:v msmpeg4 -vtag DIV3 -q:v 31 \
   -fflags +bitexact ninety-minutes.avi
ff -f lavfi -i "testsrc=size=16x16:rate=25:duration=0.04" -c:v mpeg1video -f mpeg -fflags +bitexact mpeg1.mpg

# --- executables ---
for arch in i686 x86_64; do
  out=$([ "$arch" = i686 ] && echo pe32 || echo pe32plus)
  "$arch-w64-mingw32-as" -o "$work/entry-$arch.o" entry.s
  "$arch-w64-mingw32-windres" --preprocessor=cpp -i version.rc -o "$work/version-$arch.o"
  "$arch-w64-mingw32-ld" -s -e start --subsystem console -o "$out-version.exe" \
     "$work/entry-$arch.o" "$work/version-$arch.o"
done
x86_64-w64-mingw32-windres --preprocessor=cpp -i version-other-table.rc -o "$work/other.o"
x86_64-w64-mingw32-ld -s -e start --subsystem console -o other-table.exe "$work/entry-x86_64.o" "$work/other.o"
i686-w64-mingw32-ld -s --dll -e start -o no-version.dll "$work/entry-i686.o"

# --- images ---
"$convert" -size 320x200 xc:white -colors 2 screen.gif
# ImageMagick writes 24-bit PCX only; ffmpeg's 1-bit one is 15 times smaller.
ff -f lavfi -i "color=white:size=640x480" -frames:v 1 -pix_fmt monob -c:v pcx -update 1 window.pcx
# 70000 pixels wide: ImageMagick's policy refuses such widths, ffmpeg writes it in 117 bytes.
ff -f lavfi -i "color=black:size=70000x2" -frames:v 1 -pix_fmt monob -update 1 wide.png
"$convert" -size 7x5 xc:red small.tga
"$convert" -size 7x5 xc:red small.sgi
"$convert" -size 7x5 xc:red small.ras
"$convert" -size 7x5 xc:red -define tiff:endian=lsb -compress none little.tif
"$convert" -size 7x5 xc:red -define tiff:endian=msb -compress none big.tiff
"$convert" -size 7x5 xc:red BMP3:small.bmp
"$convert" -size 7x5 xc:red BMP2:os2.bmp
"$convert" -size 256x256 xc:red -define icon:auto-resize=256 large.ico
"$convert" -size 16x16 xc:red small.ico
"$convert" -size 8x6 xc:red -strip plain.jpg
# EXIF written by exiftool: big-endian by default, a little-endian one, and one without pixel
# dimensions.
cp plain.jpg exif-big.jpg
exiftool -q -overwrite_original -ImageDescription="A red square   " -Make="Hollowmere" -Model="HX-1" \
   -ModifyDate="2026:12:14 06:30:00" -Software="exiftool" -Artist="Fixture Maker" \
   -UserComment="An ASCII comment" -ExifImageWidth=8 -ExifImageHeight=6 exif-big.jpg
cp plain.jpg exif-little.jpg
exiftool -q -overwrite_original -ExifByteOrder=Little-endian -Make="Little" -UserComment="Grüße aus Köln" \
   -ExifImageWidth=8 -ExifImageHeight=6 exif-little.jpg
cp plain.jpg exif-no-size.jpg
exiftool -q -overwrite_original -Make="NoSize" exif-no-size.jpg

# --- audio of today's formats (TagLib) ---
# Every tag text here is what the tests expect back.
# Silence keeps the lossless files small.
sox -n -r 8000 -b 16 -c 1 "$work/tone.wav" trim 0 1
sox -n -r 8000 -b 16 -c 6 "$work/six.wav" trim 0 0.25
flac -s -f --best --no-padding -T TITLE="Flac Title" -T ARTIST="Flac Artist" -T ALBUM="Flac Album" -T DATE=2001 \
   -T GENRE=Folk -T COMMENT="Flac comment" -o tagged.flac "$work/tone.wav"
flac -s -f --ogg --best --no-padding -T TITLE="Ogg Flac Title" -o six-channels.oga "$work/six.wav"
ff -i "$work/tone.wav" -c:a aac -b:a 16k -fflags +bitexact -metadata title="M4a Title" \
   -metadata artist="M4a Artist" -metadata album="M4a Album" -metadata date=2002 -metadata genre=Blues \
   -metadata comment="M4a comment" tagged.m4a
ff -f lavfi -i "anullsrc=r=8000:cl=stereo:d=0.25" -c:a alac -fflags +bitexact -metadata title="Alac Title" alac.m4a
opusenc --quiet --bitrate 8 --title "Opus Title" --artist "Opus Artist" --album "Opus Album" --date 2003 \
   --genre Pop --comment "COMMENT=Opus comment" "$work/tone.wav" tagged.opus
sox "$work/tone.wav" "$work/short.wav" trim 0 0.25
wavpack -q -y -w "Title=WavPack Title" -w "Artist=WavPack Artist" -w "Year=2004" -o tagged.wv "$work/short.wav"
ff -i "$work/tone.wav" -t 0.25 -c:a pcm_s16be -write_id3v2 1 -metadata title="Aiff Title" \
   -metadata artist="Aiff Artist" tagged.aiff
# An ID3v1 tag whose texts are all blanks or zero bytes (TagLib keeps such blanks as text).
cp untagged.mp3 blank-id3v1.mp3
{ printf 'TAG'; printf '%30s' ''; head -c 30 /dev/zero; printf '%30s' ''; printf '    ';
  printf '%28s' ''; printf '\0\0\377'; } >> blank-id3v1.mp3

# --- video of today's containers ---
# 64x48 pixels, 2 seconds at 5 frames per second, 8 kHz mono sound where the container takes it.
src=(-f lavfi -i "color=c=gray:size=64x48:rate=5:duration=2" -f lavfi -i "anullsrc=r=8000:cl=mono:d=2")
ff "${src[@]}" -c:v libx264 -preset ultrafast -b:v 20k -c:a aac -b:a 8k -ac 1 -fflags +bitexact h264-aac.mp4
ff "${src[@]}" -c:v libx264 -preset ultrafast -b:v 20k -an -fflags +bitexact -f mp4 h264.m4v
ff "${src[@]}" -c:v mpeg4 -q:v 31 -c:a pcm_u8 -ar 1000 -fflags +bitexact mpeg4-pcm.mov
ff "${src[@]}" -c:v libx264 -preset ultrafast -b:v 20k -c:a libopus -b:a 8k -ac 1 -fflags +bitexact h264-opus.mkv
ff "${src[@]}" -c:v libvpx -b:v 20k -c:a libvorbis -ac 1 -fflags +bitexact vp8-vorbis.webm
ff "${src[@]}" -c:v mpeg2video -q:v 31 -c:a mp2 -b:a 32k -ac 1 -fflags +bitexact mpeg2-mp2.ts
ff "${src[@]}" -c:v mpeg2video -q:v 31 -c:a mp2 -b:a 32k -ac 1 -fflags +bitexact -f vob mpeg2-mp2.mpg
ff "${src[@]}" -c:v wmv2 -q:v 31 -c:a wmav2 -b:a 24k -ac 1 -fflags +bitexact wmv2-wma.wmv
ff "${src[@]}" -c:v flv -q:v 31 -c:a libmp3lame -b:a 8k -ac 1 -ar 11025 -fflags +bitexact flv1-mp3.flv

# --- images of today's formats ---
# WebP: lossy (VP8), lossless (VP8L), and extended (VP8X) with an EXIF chunk that ImageMagick
# takes over from a JPEG tagged by exiftool (which cannot write WebP itself).
"$convert" -size 33x17 xc:blue -quality 10 lossy.webp
"$convert" -size 33x17 xc:blue -define webp:lossless=true lossless.webp
"$convert" -size 300x200 xc:blue "$work/blue.jpg"
exiftool -q -overwrite_original -Make="Hollowmere" -Model="WX-2" -ImageDescription="A blue field" \
   -ModifyDate="2026:12:14 07:00:00" -Artist="Fixture Maker" "$work/blue.jpg"
"$convert" "$work/blue.jpg" -quality 10 exif.webp
# HEIF (HEVC) and AVIF (AV1) by libheif, EXIF taken over from a JPEG that carries it.
"$convert" -size 40x24 xc:green "$work/green.jpg"
exiftool -q -overwrite_original -Make="Hollowmere" -Model="HX-3" -Software="heif-enc" "$work/green.jpg"
heif-enc -q 10 -o exif.heic "$work/green.jpg"
heif-enc -q 10 -A -o small.avif "$work/green.jpg"
ls -l
