#!/usr/bin/env bash
# The music's mastering figures, measured on the encoded track with ffmpeg:
# loudness and true peak, DC offset where the arpeggio plays alone, the share
# of the band above 6 kHz, and the loudness of the two drops.
#   scripts/measure-music.sh [TRACK.ogg]     (default build/default/Tarnwick.ogg)
set -euo pipefail

track=${1:-build/default/Tarnwick.ogg}
[ -f "$track" ] || { echo "$track: no such file (build the target music_file first)" >&2; exit 1; }

# 126 BPM in 4/4.
bar() { awk -v b="$1" 'BEGIN { printf "%.4f", b * 240 / 126 }'; }

# ffmpeg's analysis log for the track between two bars through a filter.
analyse() {  # FROM_BAR TO_BAR FILTERS
    ffmpeg -hide_banner -nostats -i "$track" \
        -af "atrim=start=$(bar "$1"):end=$(bar "$2"),$3" -f null - 2>&1
}

integrated() { analyse "$1" "$2" ebur128 | awk '/Integrated loudness:/ { f = 1 } f && /I:/ { print $2; exit }'; }

# The mean sample value as a fraction of full scale, both channels.
dc() { analyse "$1" "$2" "astats=measure_perchannel=none:measure_overall=DC_offset" |
    awk '/Overall/ { f = 1 } f && /DC offset:/ { print $NF; exit }'; }

rms() { analyse 0 200 "$1astats=measure_perchannel=none:measure_overall=RMS_level" |
    awk '/Overall/ { f = 1 } f && /RMS level dB:/ { print $NF; exit }'; }

whole=$(ffmpeg -hide_banner -nostats -i "$track" -af ebur128=peak=true -f null - 2>&1)
echo "integrated loudness     $(echo "$whole" | awk '/Integrated loudness:/ { f = 1 } f && /I:/ { print $2, "LUFS"; exit }')"
echo "true peak               $(echo "$whole" | awk '/True peak:/ { f = 1 } f && /Peak:/ { print $2, "dBTP"; exit }')"
echo "DC offset, bars 4-8     $(dc 4 8)"
echo "DC offset, bars 32-48   $(dc 32 48)"
# Four 12 dB/octave high-passes: 48 dB/octave, steep enough that the band
# below 6 kHz does not leak into the figure.
all=$(rms "")
air=$(rms "highpass=f=6000,highpass=f=6000,highpass=f=6000,highpass=f=6000,")
echo "band above 6 kHz        $(awk -v a="$air" -v m="$all" 'BEGIN { printf "%.1f dB relative to the mix", a - m }')"
drop1=$(integrated 16 32)
drop2a=$(integrated 48 64)
drop2b=$(integrated 64 72)
echo "drop 1 (bars 16-32)     $drop1 LUFS"
echo "drop 2 (bars 48-64)     $drop2a LUFS"
echo "drop 2 (bars 64-72)     $drop2b LUFS, $(awk -v a="$drop2b" -v b="$drop1" 'BEGIN { printf "%+.1f", a - b }') LU against drop 1"
