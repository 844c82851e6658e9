#!/usr/bin/env python3
"""Renders the game's sounds from their recipes with sox.

    render.py RECIPE.json OUT.wav        one clip
    render.py --all DIR OUTDIR           every DIR/*.json to OUTDIR/<name>.wav

A recipe is a JSON object:

    {
      "layers": [                        mixed together; each starts from silence
        {"synth": "0.04 sine 1800",      sox synth arguments (length first)
         "effects": "fade q 0 0.04 0.03", sox effects applied to this layer only
         "at": 0.0},                     seconds of silence before the layer starts
        {"notes": "C4/1 E4+G4/0.5 r/0.5", a melody: notes (+ joins a chord, r is a rest, - an unpitched hit)
                                         / length in beats
         "bpm": 98, "voice": "pluck",    the sox synth type every note is played with
         "note_effects": "fade q 0.005 {len} {rest}",  per note; {len} is the note's length, {rest} the
                                         length less 20 ms (both in samples)
         "effects": "vol -6dB"}
      ],
      "effects": "norm -3",              sox effects on the mix
      "loop": false                      true: the clip is a seamless loop (see below)
    }

A looping clip is rendered twice end to end, the mix effects (reverb, echo) run over both copies, and the second
copy is kept: its start then holds the tail that the end of the previous pass leaves ringing, exactly as when the
clip plays round its loop point, so the loop joins without a click or a gap in the reverb.

A one-shot clip gets a 1 ms fade-in and a 10 ms fade-out after its effects, so it never clicks at either end.

Every clip is 16-bit mono PCM WAVE at 44100 Hz. sox runs with -R (fixed random numbers), so the same recipe always
gives the same bytes and the packs built from them change only when a recipe does.
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

RATE = 44100
FORMAT = ["-r", str(RATE), "-c", "1", "-b", "16"]


def sox(*args):
    cmd = ["sox", "-R", "-V1", *args]
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("sox failed: " + " ".join(shlex.quote(a) for a in cmd) + "\n" + result.stderr)


def samples_of(path):
    return int(subprocess.run(["soxi", "-s", path], capture_output=True, text=True, check=True).stdout)


def split(text):
    return shlex.split(text) if text else []


def note_chain(layer):
    """sox synth chains for a melody layer: one 'synth' per note, joined with ':' so sox plays them in turn.

    Lengths are whole samples (a beat of the layer's bpm must be one), and every note is padded and trimmed to its
    exact length after its own effects, so layers never drift apart and a loop's length is exact.
    """
    beat = RATE * 60.0 / float(layer["bpm"])
    if abs(beat - round(beat)) > 1e-9:
        raise ValueError(f"bpm {layer['bpm']}: a beat is not a whole number of samples at {RATE} Hz")
    voice = layer.get("voice", "sine")
    per_note = layer.get("note_effects", "")
    chain = []
    for token in layer["notes"].split():
        pitch, _, beats = token.partition("/")
        samples = beat * float(beats or 1)
        if abs(samples - round(samples)) > 1e-6:
            raise ValueError(f"note {token}: not a whole number of samples")
        samples = round(samples)
        length, rest = f"{samples}s", f"{max(samples - 882, 1)}s"  # {rest}: the note less 20 ms
        if pitch == "r":
            part = ["synth", length, "sine", "0", "vol", "0"]
        else:
            tones = []
            for p in pitch.split("+"):  # pitches joined with '+' sound together (a chord)
                tones += [voice] if p == "-" else [voice, p]  # '-': an unpitched voice (noise)
            part = ["synth", length, *tones]  # sox folds a chord's tones into the one output channel
            part += split(per_note.replace("{len}", length).replace("{rest}", rest))
            part += ["pad", "0", length, "trim", "0", length]
        if chain:
            chain.append(":")
        chain += part
    return chain


def render_layer(layer, path):
    if "notes" in layer:
        args = note_chain(layer)
    else:
        args = ["synth", *split(layer["synth"])]
    at = float(layer.get("at", 0))
    effects = split(layer.get("effects", ""))
    if at > 0:
        effects += ["pad", f"{at:.6f}"]
    if "notes" in layer and effects:
        # Effects after a chain of synths would run on the last note only: apply them in a second pass.
        raw = path + ".raw.wav"
        sox(*FORMAT, "-n", *FORMAT, raw, *args)
        sox(raw, *FORMAT, path, *effects)
        os.remove(raw)
    else:
        sox(*FORMAT, "-n", *FORMAT, path, *args, *effects)


def render(recipe, out):
    with tempfile.TemporaryDirectory(prefix="inkway-sound-") as tmp:
        layers = []
        for i, layer in enumerate(recipe["layers"]):
            path = os.path.join(tmp, f"layer{i}.wav")
            render_layer(layer, path)
            layers.append(path)
        mix = os.path.join(tmp, "mix.wav")
        if len(layers) == 1:
            os.replace(layers[0], mix)
        else:
            # -m sums the layers (no automatic scaling: each layer's gain is its own recipe's business).
            sox("-m", "-v", "1", layers[0], *sum((["-v", "1", p] for p in layers[1:]), []), *FORMAT, mix)
        effects = split(recipe.get("effects", ""))
        if recipe.get("loop"):
            twice = os.path.join(tmp, "twice.wav")
            sox(mix, mix, *FORMAT, twice)
            # 'norm' after the trim, so the kept copy, not the pair, is what gets normalised.
            norm = []
            if "norm" in effects:
                i = effects.index("norm")
                norm, effects = effects[i:i + 2], effects[:i] + effects[i + 2:]
            samples = samples_of(mix)
            sox(twice, *FORMAT, out, *effects, "trim", f"{samples}s", f"{samples}s", *norm)
        else:
            # Every one-shot starts and ends at silence (1 ms in, 10 ms out), so none clicks at its edges. The fade
            # runs as its own pass with the length spelt out: sox misreads a length counted from the end after
            # effects that change the channel count on the way (reverb).
            shaped = os.path.join(tmp, "shaped.wav")
            sox(mix, *FORMAT, shaped, *effects)
            sox(shaped, *FORMAT, out, "fade", "h", "0.001", f"{samples_of(shaped)}s", "0.01")


def main(argv):
    if len(argv) == 4 and argv[1] == "--all":
        src, dst = argv[2], argv[3]
        os.makedirs(dst, exist_ok=True)
        for name in sorted(os.listdir(src)):
            if name.endswith(".json"):
                with open(os.path.join(src, name), encoding="utf-8") as f:
                    render(json.load(f), os.path.join(dst, name[:-5] + ".wav"))
        return 0
    if len(argv) == 3:
        with open(argv[1], encoding="utf-8") as f:
            recipe = json.load(f)
        os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
        render(recipe, argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
