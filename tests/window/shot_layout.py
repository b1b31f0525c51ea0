#!/usr/bin/env python3
"""Checks that two pictures of 母艦's client area (the `shot` step without and
with a window) show the same layout: shot_layout.py HEADLESS.png WINDOW.png
MODEL.json. For every visible object placed on the window (MODEL.json is the
`dump` of the run), in both pictures its rectangle shows something besides
the background of what it lies on, and the pixels two outside its rectangle
that no other object covers are that background: the window's white, which a
パネル lets through, or a スクロール's area: its 背景色, the face colour
otherwise."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixel import read_png  # noqa: E402

WHITE = (255, 255, 255)
FACE = (239, 239, 239)
# the background a container shows behind the objects placed on it
INSIDE = {"パネル": lambda o: WHITE, "スクロール": lambda o: colour(o["background"], FACE)}


def colour(bgr, otherwise):
    """A colour of the model (blue, green, red from the top; -1: none)."""
    return (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF) if bgr >= 0 else otherwise
# kinds that draw nothing of their own without a picture or a page
EMPTY_KINDS = {"イメージ", "アニメ", "ブラウザ"}


def pixel(pic, x, y):
    width, height, bpp, rows = pic
    if not (0 <= x < width and 0 <= y < height):
        return None
    return tuple(rows[y][x * bpp:x * bpp + 3])


def main():
    pictures = {name: read_png(path) for name, path in (("headless", sys.argv[1]), ("window", sys.argv[2]))}
    model = json.load(open(sys.argv[3], encoding="utf-8"))
    objects = {o["number"]: o for o in model["objects"]}
    sizes = {name: pic[:2] for name, pic in pictures.items()}
    if sizes["headless"] != sizes["window"]:
        print("the pictures differ in size: %s" % sizes)
        return 1

    def placed(o):
        """The rectangle on the window, the chain of containers and the
        background around it, or None."""
        x, y, chain = o["x"], o["y"], []
        parent = objects.get(o["parent"])
        background = INSIDE[parent["kind"]](parent) if parent is not None and parent["kind"] in INSIDE else WHITE
        while parent is not None and parent["number"] != 0:
            if parent["kind"] not in INSIDE:
                return None
            x += parent["x"]
            y += parent["y"]
            chain.append(parent["number"])
            parent = objects.get(parent["parent"])
        if parent is None:
            return None
        return (x, y, o["w"], o["h"]), chain, background

    rects = {}
    for o in model["objects"]:
        if o["number"] == 0 or not o["visible"] or o["kind"] in ("フォーム", "メニュー"):
            continue
        where = placed(o)
        if where:
            rects[o["number"]] = where
    faults = []
    for number, ((x, y, w, h), chain, background) in rects.items():
        o = objects[number]
        others = [r for n, (r, _, _) in rects.items() if n != number and n not in chain]

        def covered(px, py):
            return any(ox - 1 <= px < ox + ow + 1 and oy - 1 <= py < oy + oh + 1 for ox, oy, ow, oh in others)

        ring = [(i, y - 2) for i in range(x - 2, x + w + 2)] + [(i, y + h + 1) for i in range(x - 2, x + w + 2)]
        ring += [(x - 2, j) for j in range(y - 1, y + h + 1)] + [(x + w + 1, j) for j in range(y - 1, y + h + 1)]
        for name, pic in pictures.items():
            if o["kind"] not in EMPTY_KINDS:
                inside = any(pixel(pic, i, j) not in (None, background)
                             for j in range(y, y + h) for i in range(x, x + w))
                if not inside:
                    faults.append("%s: %s %s (%d,%d %dx%d) shows nothing" % (name, o["kind"], o["name"], x, y, w, h))
            for px, py in ring:
                value = pixel(pic, px, py)
                if value is not None and value != background and not covered(px, py):
                    faults.append("%s: %s %s (%d,%d %dx%d) reaches (%d,%d): %02X%02X%02X" %
                                  ((name, o["kind"], o["name"], x, y, w, h, px, py) + value))
                    break
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main())
