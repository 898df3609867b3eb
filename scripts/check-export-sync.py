#!/usr/bin/env python3
"""Checks that an exported video plays in sync with its music.

    python3 scripts/check-export-sync.py VIDEO MUSIC [--fps 25]

Three checks, each within one frame (1/fps seconds):
  - every video frame's time stamp is its index / fps, and the frames cover
    the music's length;
  - the audio stream starts at 0 and lasts as long as the music;
  - the audio content lines up with the music: at several points of the show
    the lag that best matches a stretch of the video's sound against the
    music (cross-correlation of the decoded, down-mixed sound) is under one
    frame.
Needs ffprobe and ffmpeg. Exits 1 and says which check failed.
"""
import argparse
import array
import json
import subprocess
import sys

RATE = 4000  # samples a second for the content check; plenty for a lag in frames


def probe(path, stream, entries):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "json", path],
        check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def duration(path):
    return float(probe(path, "a:0", "format=duration")["format"]["duration"])


def sound(path, start, seconds):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-ss", str(start), "-t", str(seconds), "-i", path, "-vn", "-ac", "1", "-ar",
         str(RATE), "-f", "s16le", "-"], check=True, capture_output=True).stdout
    return array.array("h", raw)


def best_lag(reference, shifted, max_lag):
    """The lag (in samples) of shifted against reference with the highest
    normalised correlation."""
    n = len(reference) - 2 * max_lag
    core = reference[max_lag:max_lag + n]
    best, best_score = 0, -2.0
    core_energy = sum(x * x for x in core) or 1
    for lag in range(-max_lag, max_lag + 1):
        window = shifted[max_lag + lag:max_lag + lag + n]
        if len(window) < n:
            continue
        dot = sum(a * b for a, b in zip(core, window))
        energy = sum(x * x for x in window) or 1
        score = dot / (core_energy * energy) ** 0.5
        if score > best_score:
            best, best_score = lag, score
    return best, best_score


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("video")
    parser.add_argument("music")
    parser.add_argument("--fps", type=float, default=25.0)
    args = parser.parse_args()
    frame = 1.0 / args.fps
    failures = []

    music_length = duration(args.music)
    packets = probe(args.video, "v:0", "packet=pts_time")["packets"]
    times = sorted(float(p["pts_time"]) for p in packets)
    worst = max(abs(t - i * frame) for i, t in enumerate(times))
    print(f"video: {len(times)} frames, first at {times[0]:.4f} s, last at {times[-1]:.4f} s; "
          f"largest distance from index/fps {worst * 1000:.2f} ms")
    if worst > frame / 2:
        failures.append("a frame's time stamp is off its index / fps by more than half a frame")
    covered = len(times) * frame
    if abs(covered - music_length) > frame:
        failures.append(f"the frames cover {covered:.3f} s, the music lasts {music_length:.3f} s")

    audio = probe(args.video, "a:0", "stream=start_time,duration")["streams"][0]
    start, length = float(audio["start_time"]), float(audio["duration"])
    print(f"audio: starts at {start:.4f} s, lasts {length:.4f} s; the music lasts {music_length:.4f} s")
    if abs(start) > frame or abs(length - music_length) > frame:
        failures.append("the audio stream does not start at 0 or last as long as the music")

    max_lag = int(0.2 * RATE)
    for at in (10.0, music_length * 0.35, music_length * 0.7, music_length - 8.0):
        window = 2.0 + 2 * max_lag / RATE
        begin = max(0.0, at - max_lag / RATE)
        lag, score = best_lag(sound(args.music, begin, window), sound(args.video, begin, window), max_lag)
        print(f"sound at {at:7.2f} s: lag {lag / RATE * 1000:+.1f} ms (correlation {score:.3f})")
        if abs(lag) / RATE > frame:
            failures.append(f"the sound at {at:.2f} s lags the music by {lag / RATE * 1000:.1f} ms")

    for failure in failures:
        print("out of sync: " + failure, file=sys.stderr)
    if not failures:
        print(f"in sync within one frame ({frame * 1000:.0f} ms)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
