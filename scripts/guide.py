#!/usr/bin/env python3
"""Renders the picture guide: for every sheet of scripts/guide-sheets.txt, each tile through the
headless host over the real footage (.cache/vtest.avi, or the built-in walker for a sheet that asks
for it), labelled with its setting, assembled into one contact sheet written as a small JPEG
docs/guide-<sheet>.jpg (under 200 KB).

usage: guide.py [SHEET ...]   (no names: every sheet)"""
import os
import shlex
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "build/release/ffgl-run")
PLUGIN = os.path.join(ROOT, "build/release/Qor_PinpointBox.so")
CLIP = os.path.join(ROOT, ".cache/vtest.avi")
WORK = os.path.join(ROOT, "build/guide")
DOCS = os.path.join(ROOT, "docs")
FONT = os.path.join(ROOT, ".cache/fonts/ShareTechMono_400Regular.ttf")

# The clips a sheet can use: ffgl-run input options, frames rendered, frames per second.
# vtest: 768x576 at 10 frames per second; by frame 60 a walker near the middle is tracked.
# walker: the built-in walker with his matte in the alpha, walking fast, for what needs a person's
# outline (debris).
INPUTS = {
    "vtest": (["--input", CLIP], 60, 10),
    "walker": (["--alpha", "matte", "--pace", "fast"], 40, 30),
}
RENDER_SIZE = (384, 288)
TILE_SIZE = (320, 240)
COLUMNS = 3
MAX_BYTES = 200 * 1024
BACKGROUND, INK, DIM = (24, 26, 28), (236, 236, 230), (150, 156, 160)


def read_sheets(path):
    """[{"name", "title", "crop", "tiles": [(label, [assignment, ...]), ...]}, ...] in file order."""
    sheets = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = shlex.split(line, comments=True)
            if not words:
                continue
            if words[0] == "sheet" and len(words) == 3:
                sheets.append({"name": words[1], "title": words[2], "crop": (0.0, 0.0, 1.0, 1.0), "input": "vtest",
                               "tiles": []})
            elif words[0] == "input" and len(words) == 2 and words[1] in INPUTS and sheets:
                sheets[-1]["input"] = words[1]
            elif words[0] == "crop" and len(words) == 5 and sheets:
                sheets[-1]["crop"] = tuple(float(w) for w in words[1:])
            elif words[0] == "tile" and len(words) >= 2 and sheets:
                sheets[-1]["tiles"].append((words[1], words[2:]))
            else:
                sys.exit(f"{path}:{number}: expected 'sheet NAME \"Title\"', 'input vtest|walker', "
                         "'crop X0 Y0 X1 Y1' or 'tile \"Label\" Name=value ...'")
    return sheets


def make_logo(path):
    """A small badge: an orange rounded plate with a dark ring and QOR, on transparency."""
    logo = Image.new("RGBA", (192, 72), (0, 0, 0, 0))
    draw = ImageDraw.Draw(logo)
    draw.rounded_rectangle((2, 2, 189, 69), radius=18, fill=(250, 140, 30, 255))
    draw.ellipse((14, 14, 58, 58), outline=(30, 24, 20, 255), width=7)
    draw.text((70, 8), "QOR", font=ImageFont.truetype(FONT, 52), fill=(30, 24, 20, 255))
    logo.save(path)


def render_tile(folder, clip, assignments):
    """Renders the frames of input `clip` and returns the last one as an RGB picture. A tile
    rendered before with the same command by the same plug-in and tool is reused."""
    options, frames, fps = INPUTS[clip]
    command = [TOOL, "render", PLUGIN] + options + ["--size", "%dx%d" % RENDER_SIZE, "--frames", str(frames),
                                                    "--fps", str(fps), "--every", str(frames - 1), "--out", folder]
    for assignment in assignments:
        command += ["--set", assignment]
    last = os.path.join(folder, "frame_%05d.png" % frames)
    record = os.path.join(folder, "command.txt")
    key = "\n".join(command + [str(os.path.getmtime(PLUGIN)), str(os.path.getmtime(TOOL))])
    reusable = os.path.exists(last) and os.path.exists(record) and open(record).read() == key
    if not reusable:
        env = dict(os.environ, FX_DEMO_CLOCK="1")
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit("guide: ffgl-run failed for %s:\n%s" % (" ".join(assignments), result.stderr))
        with open(record, "w") as f:
            f.write(key)
    frame = Image.open(last)
    # PNGs carry straight alpha; the panels are opaque and so is the footage (the walker's
    # background is transparent), so flatten on black.
    flat = Image.new("RGB", frame.size, (0, 0, 0))
    flat.paste(frame, mask=frame.getchannel("A"))
    return flat


def compose(title, tiles, crop):
    title_font, label_font = ImageFont.truetype(FONT, 24), ImageFont.truetype(FONT, 16)
    pad, label_h, title_h = 12, 24, 44
    rows = (len(tiles) + COLUMNS - 1) // COLUMNS
    width = COLUMNS * TILE_SIZE[0] + (COLUMNS + 1) * pad
    height = title_h + rows * (TILE_SIZE[1] + label_h + pad) + pad
    sheet = Image.new("RGB", (width, height), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    draw.text((pad, 10), title, font=title_font, fill=INK)
    for i, (label, picture) in enumerate(tiles):
        x = pad + (i % COLUMNS) * (TILE_SIZE[0] + pad)
        y = title_h + (i // COLUMNS) * (TILE_SIZE[1] + label_h + pad)
        w, h = picture.size
        part = picture.crop((round(crop[0] * w), round(crop[1] * h), round(crop[2] * w), round(crop[3] * h)))
        sheet.paste(part.resize(TILE_SIZE, Image.LANCZOS), (x, y))
        font = label_font
        while draw.textlength(label, font=font) > TILE_SIZE[0] and font.size > 10:
            font = ImageFont.truetype(FONT, font.size - 1)
        draw.text((x, y + TILE_SIZE[1] + 3), label, font=font, fill=DIM)
    return sheet


def save_small(sheet, path):
    for quality in range(85, 30, -5):
        sheet.save(path, "JPEG", quality=quality, optimize=True, progressive=True)
        if os.path.getsize(path) < MAX_BYTES:
            return quality
    sys.exit(f"guide: {path} stays above {MAX_BYTES} bytes")


def main():
    for needed in (TOOL, PLUGIN, CLIP, FONT):
        if not os.path.exists(needed):
            sys.exit(f"guide: {needed} is missing (scripts/setup.sh and scripts/build.sh linux-release make it)")
    sheets = read_sheets(os.path.join(ROOT, "scripts/guide-sheets.txt"))
    wanted = sys.argv[1:] or [sheet["name"] for sheet in sheets]
    unknown = set(wanted) - {sheet["name"] for sheet in sheets}
    if unknown:
        sys.exit("guide: no sheet named " + ", ".join(sorted(unknown)))
    os.makedirs(WORK, exist_ok=True)
    logo = os.path.join(WORK, "logo.png")
    make_logo(logo)
    for sheet in sheets:
        name, tiles = sheet["name"], sheet["tiles"]
        if name not in wanted:
            continue
        pictures = []
        for i, (label, assignments) in enumerate(tiles):
            print(f"guide: {name} {i + 1}/{len(tiles)} {label}", flush=True)
            assignments = [a.replace("{logo}", logo) for a in assignments]
            folder = os.path.join(WORK, name, "%02d" % i)
            pictures.append((label, render_tile(folder, sheet["input"], assignments)))
        path = os.path.join(DOCS, f"guide-{name}.jpg")
        quality = save_small(compose(sheet["title"], pictures, sheet["crop"]), path)
        print(f"guide: {os.path.relpath(path, ROOT)} ({os.path.getsize(path) // 1024} KB, quality {quality})")


if __name__ == "__main__":
    main()
