#!/usr/bin/python3
"""Draws Calorimo's pictures and writes them into the source tree.

    tools/make-pictures.py            # rewrites every picture
    tools/make-pictures.py --check    # fails if a committed picture differs

Needs Debian's python3-pil. The build does not run this script: its results
are committed, and only a change of the drawing needs a new run.

Writes:
  about/pictures/about.bmp       the About picture, 170 x 170, 24 bits, BI_RGB
  about/pictures/about@2x.png    the same at 340 x 340, for screens of high density
  app/calorimo.ico               MAINICON, one 32 x 32 image, 4 bits (16 colours),
                                 an all-opaque AND mask
  app/icons/org.example.Calorimo.svg
  app/icons/hicolor/NxN/apps/org.example.Calorimo.png   N = 32, 48, 64, 96, 128, 256
  platform/pictures/stop.png     the error box's stop icon, 32 x 32
  platform/pictures/stop@2x.png  the same at 64 x 64, for screens of high density
"""

import io
import math
import random
import struct
import sys
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

ROOT = Path(__file__).resolve().parent.parent
APP_ID = "org.example.Calorimo"
ICON_SIZES = (32, 48, 64, 96, 128, 256)


# ---------------------------------------------------------------------------
# The About picture: an old photograph of a strongman lifting a barbell
# overhead in front of a columned building.

ABOUT_SIZE = 170
SS = 4  # drawn at four times the size, then reduced: smooth edges


def _s(v):
    return round(v * SS)


def _pts(points):
    return [(_s(x), _s(y)) for x, y in points]


def _grey(level):
    """A luminance in 0..1 as an 8-bit grey."""
    return max(0, min(255, round(level * 255)))


def _limb(draw, points, width, level):
    """A thick polyline with round joints and ends, for arms and legs."""
    pts = _pts(points)
    w = _s(width)
    draw.line(pts, fill=_grey(level), width=w, joint="curve")
    r = w / 2
    for x, y in (pts[0], pts[-1]):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=_grey(level))


def _about_background():
    size = ABOUT_SIZE * SS
    img = Image.new("L", (size, size))
    draw = ImageDraw.Draw(img)
    horizon = 120

    # Sky, a little darker towards the top as on an old plate.
    for y in range(0, _s(horizon)):
        t = y / _s(horizon)
        draw.line((0, y, size, y), fill=_grey(0.76 + 0.14 * t))

    # The building: a portico of six columns under a pediment.
    left, right = 8, 162
    draw.polygon(_pts([(left - 2, 44), (85, 24), (right + 2, 44)]), fill=_grey(0.58))
    draw.polygon(_pts([(left + 10, 42), (85, 29), (right - 10, 42)]), fill=_grey(0.46))
    draw.rectangle(_pts([(left - 3, 44), (right + 3, 47)]), fill=_grey(0.74))
    draw.rectangle(_pts([(left - 1, 47), (right + 1, 55)]), fill=_grey(0.64))
    draw.rectangle(_pts([(left - 3, 55), (right + 3, 58)]), fill=_grey(0.72))
    # The shaded wall behind the columns, with doors and windows in it.
    draw.rectangle(_pts([(left, 58), (right, 108)]), fill=_grey(0.40))
    for wx in (22, 47, 113, 138):
        draw.rectangle(_pts([(wx, 66), (wx + 9, 84)]), fill=_grey(0.22))
        draw.rectangle(_pts([(wx - 1, 64), (wx + 10, 66)]), fill=_grey(0.52))
        draw.line(_pts([(wx + 4.5, 66), (wx + 4.5, 84)]), fill=_grey(0.42), width=_s(0.8))
        draw.line(_pts([(wx, 75), (wx + 9, 75)]), fill=_grey(0.42), width=_s(0.8))
    draw.rectangle(_pts([(76, 70), (94, 108)]), fill=_grey(0.18))
    draw.rectangle(_pts([(74, 67), (96, 70)]), fill=_grey(0.52))
    # Columns, lit from the left: a light shaft with a darker right edge.
    for cx in (16, 42, 68, 102, 128, 154):
        draw.rectangle(_pts([(cx - 5, 58), (cx + 5, 61)]), fill=_grey(0.76))
        draw.rectangle(_pts([(cx - 4, 61), (cx + 4, 104)]), fill=_grey(0.80))
        draw.rectangle(_pts([(cx + 1.5, 61), (cx + 4, 104)]), fill=_grey(0.66))
        for fx in (-2, 0):
            draw.line(_pts([(cx + fx, 62), (cx + fx, 103)]), fill=_grey(0.72), width=_s(0.5))
        draw.rectangle(_pts([(cx - 5, 104), (cx + 5, 108)]), fill=_grey(0.74))
    # Steps down to the square.
    for i, level in enumerate((0.70, 0.60, 0.74, 0.62, 0.76, 0.64)):
        y = 108 + i * 2
        draw.rectangle(_pts([(left - 4 - i * 2, y), (right + 4 + i * 2, y + 2)]), fill=_grey(level))

    # The paved square, darker towards the camera.
    top = 120
    for y in range(_s(top), size):
        t = (y - _s(top)) / (size - _s(top))
        draw.line((0, y, size, y), fill=_grey(0.62 - 0.22 * t))
    # Joints of the paving, converging on the portico.
    for k in range(-6, 7):
        x0 = 85 + k * 14
        x1 = 85 + k * 40
        draw.line(_pts([(x0, top), (x1, 170)]), fill=_grey(0.46), width=_s(0.5))
    y, step = top + 3, 3.0
    while y < 170:
        draw.line(_pts([(0, y), (170, y)]), fill=_grey(0.48), width=_s(0.5))
        step *= 1.35
        y += step
    return img


def _about_figure():
    """The strongman, drawn as a luminance layer and a mask of where he is."""
    size = ABOUT_SIZE * SS
    img = Image.new("L", (size, size))
    mask = Image.new("L", (size, size))
    layers = (ImageDraw.Draw(img), ImageDraw.Draw(mask))

    def each(fn):
        # Draw the same shape into the picture and, in white, into the mask.
        fn(layers[0], None)
        fn(layers[1], 1.0)

    skin, skin_dark, suit, tights, boots, iron = 0.56, 0.40, 0.13, 0.24, 0.08, 0.10

    # Shadow on the ground: part of the background, darkened through the mask.
    def shadow(d, white):
        d.ellipse(_pts([(58, 156), (114, 166)]), fill=_grey(0.30 if white is None else 0.55))
    each(shadow)

    def legs(d, white):
        # Thighs wide at the hip, narrowing past the knee to the ankle.
        d.polygon(_pts([(74, 112), (85, 114), (81, 124), (78, 138), (75.5, 157), (69.5, 157),
                        (70, 138), (72, 124)]), fill=_grey(white or tights))
        d.polygon(_pts([(85, 114), (96, 112), (98, 124), (100, 138), (100.5, 157),
                        (94.5, 157), (92, 138), (89, 124)]), fill=_grey(white or tights))
        # Boots.
        d.ellipse(_pts([(63, 154), (77, 162)]), fill=_grey(white or boots))
        d.ellipse(_pts([(93, 154), (107, 162)]), fill=_grey(white or boots))
    each(legs)

    def arms(d, white):
        # Upper arms up and out from the shoulders, forearms straight to the bar.
        _limb(d, [(71, 89), (62, 70)], 10.0, white or skin)
        _limb(d, [(99, 89), (108, 70)], 10.0, white or skin)
        _limb(d, [(62, 70), (58, 50)], 7.5, white or skin)
        _limb(d, [(108, 70), (112, 50)], 7.5, white or skin)
    each(arms)

    def torso(d, white):
        # Broad chest tapering to the waist; a dark leotard.
        d.polygon(_pts([(68, 86), (102, 86), (96, 104), (93, 118), (77, 118), (74, 104)]),
                  fill=_grey(white or suit))
        # Bare shoulders.
        d.ellipse(_pts([(64, 82), (78, 95)]), fill=_grey(white or skin))
        d.ellipse(_pts([(92, 82), (106, 95)]), fill=_grey(white or skin))
        # Neck.
        d.rectangle(_pts([(81, 77), (89, 87)]), fill=_grey(white or skin_dark))
    each(torso)

    def head(d, white):
        d.ellipse(_pts([(77, 61), (93, 80)]), fill=_grey(white or skin))
    each(head)

    def bar(d, white):
        d.rectangle(_pts([(24, 47.2), (146, 49.8)]), fill=_grey(white or 0.30))
        # Two plates and a collar each side.
        for x0, x1, y0, y1 in ((30, 36, 33, 64), (37, 41, 38, 59), (129, 133, 38, 59),
                               (134, 140, 33, 64)):
            d.rounded_rectangle(_pts([(x0, y0), (x1, y1)]), radius=_s(1.5),
                                fill=_grey(white or iron))
        for x0 in (42, 126):
            d.rectangle(_pts([(x0, 45.5), (x0 + 2, 51.5)]), fill=_grey(white or 0.22))
        # Fists round the bar.
        d.ellipse(_pts([(54, 44), (62, 53)]), fill=_grey(white or skin_dark))
        d.ellipse(_pts([(108, 44), (116, 53)]), fill=_grey(white or skin_dark))
    each(bar)

    d = layers[0]
    # Details with no effect on the mask: hair, moustache, belt, shading.
    d.chord(_pts([(77, 60.5), (93, 70)]), 180, 360, fill=_grey(0.12))
    d.line(_pts([(80, 74.5), (85, 73.2), (90, 74.5)]), fill=_grey(0.10), width=_s(1.6), joint="curve")
    d.ellipse(_pts([(80.5, 68), (82.5, 69.5)]), fill=_grey(0.18))
    d.ellipse(_pts([(87.5, 68), (89.5, 69.5)]), fill=_grey(0.18))
    d.rectangle(_pts([(76, 110), (94, 114)]), fill=_grey(0.42))
    d.rectangle(_pts([(83, 110), (87, 114)]), fill=_grey(0.70))
    # Light falls from the left: the right side of each limb is in shade.
    d.line(_pts([(101, 88), (110, 70), (114, 51)]), fill=_grey(skin_dark), width=_s(2.0), joint="curve")
    d.line(_pts([(96.5, 114), (99, 126), (101, 138), (100.3, 155)]), fill=_grey(0.14),
           width=_s(2.0), joint="curve")
    d.line(_pts([(73, 92), (64, 72), (60, 54)]), fill=_grey(0.68), width=_s(1.2), joint="curve")
    for x0, y0, y1 in ((30.5, 34, 63), (134.5, 34, 63)):
        d.line(_pts([(x0, y0), (x0, y1)]), fill=_grey(0.32), width=_s(0.8))
    return img, mask


def _sepia(level):
    """Maps a luminance 0..255 to a brown-toned colour, darks warm, lights cream."""
    stops = ((0.0, (34, 20, 10)), (0.45, (124, 88, 52)), (0.8, (206, 176, 130)),
             (1.0, (246, 232, 204)))
    t = level / 255.0
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * f) for a, b in zip(c0, c1))
    return stops[-1][1]


def render_about(size):
    """The About picture as an RGB image of size x size pixels: the scene drawn
    at 680 pixels, reduced, then aged pixel by pixel at the final size."""
    background = _about_background().filter(ImageFilter.GaussianBlur(SS * 0.7))
    figure, mask = _about_figure()
    figure = figure.filter(ImageFilter.GaussianBlur(SS * 0.25))
    mask = mask.filter(ImageFilter.GaussianBlur(SS * 0.25))
    scene = Image.composite(figure, background, mask)
    scene = scene.resize((size, size), Image.LANCZOS)
    k = size / ABOUT_SIZE

    # Film grain, a vignette and a faded top corner: a fixed seed keeps the
    # file the same from one run to the next.
    rng = random.Random(1926)
    px = scene.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / (c * math.sqrt(2))
            v = px[x, y] * (1.0 - 0.42 * r ** 2.2)
            v += 18 * max(0.0, 0.45 - math.hypot(x / size - 0.1, y / size - 0.05))
            v += rng.gauss(0.0, 5.5)
            px[x, y] = max(0, min(255, round(v)))
    # Two faint scratches in the emulsion, as wide as one pixel of the
    # 170-pixel picture.
    for _ in range(2):
        x, y0 = rng.uniform(10, ABOUT_SIZE - 10), rng.uniform(0, 60)
        length, drift = rng.uniform(25, 50), rng.uniform(-2, 2)
        for i in range(round(length * k)):
            xx = round((x + drift * i / (length * k)) * k)
            yy = round(y0 * k + i)
            for dx in range(round(k)):
                px[xx + dx, yy] = min(255, px[xx + dx, yy] + 28)

    lut = [_sepia(i) for i in range(256)]
    return Image.merge("RGB", [scene.point([lut[i][ch] for i in range(256)]) for ch in range(3)])


def make_about():
    out = io.BytesIO()
    # An RGB image is written as 24 bits, BI_RGB, bottom-up.
    render_about(ABOUT_SIZE).save(out, "BMP")
    return out.getvalue()


def make_about_2x():
    """The same picture at twice the size, for screens of high density."""
    return _png(render_about(2 * ABOUT_SIZE))


# ---------------------------------------------------------------------------
# The application icon: a sunset over dark hills. The SVG and the raster
# images share the geometry below, on a 32 x 32 grid.

SKY_STOPS = ((0.00, "#2a1b4d"), (0.28, "#6b2d6b"), (0.48, "#d4503f"), (0.62, "#f6a03a"))
SUN = (16.0, 19.0, 8.0)  # centre x, centre y, radius
SUN_COLOUR = "#ffe27a"
SUN_CORE = "#fff3b8"
# Each hill: a start point and cubic segments (c1, c2, end), closed along the bottom.
FAR_HILL = ((0, 20.5), [((5, 17.0), (9, 17.5), (13, 20.0)),
                        ((17, 22.5), (22, 18.0), (26, 17.5)),
                        ((29, 17.2), (31, 18.5), (32, 19.5))])
NEAR_HILL = ((0, 24.0), [((6, 20.0), (12, 21.5), (17, 24.5)),
                         ((21, 26.5), (26, 22.5), (32, 23.0))])
FAR_COLOUR = "#5a2650"
NEAR_COLOUR = "#1c1030"


def _rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def _bezier_points(hill, steps=24):
    (x, y), segments = hill
    points = [(x, y)]
    for c1, c2, end in segments:
        p0 = points[-1]
        for i in range(1, steps + 1):
            t = i / steps
            u = 1 - t
            points.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                                for a, b, c, d in zip(p0, c1, c2, end)))
    return points + [(32, 32), (0, 32)]


def _sky_colour(t):
    for (t0, c0), (t1, c1) in zip(SKY_STOPS, SKY_STOPS[1:]):
        if t <= t1:
            f = max(0.0, (t - t0) / (t1 - t0))
            return tuple(round(a + (b - a) * f) for a, b in zip(_rgb(c0), _rgb(c1)))
    return _rgb(SKY_STOPS[-1][1])


def render_icon(size):
    """The icon as an RGB image of size x size pixels, drawn 8 times larger and reduced."""
    k = 8 * size / 32
    big = round(32 * k)
    img = Image.new("RGB", (big, big))
    draw = ImageDraw.Draw(img)
    for y in range(big):
        draw.line((0, y, big, y), fill=_sky_colour((y + 0.5) / big))
    cx, cy, r = SUN
    draw.ellipse(((cx - r) * k, (cy - r) * k, (cx + r) * k, (cy + r) * k), fill=_rgb(SUN_COLOUR))
    rc = r * 0.62
    draw.ellipse(((cx - rc) * k, (cy - rc) * k, (cx + rc) * k, (cy + rc) * k), fill=_rgb(SUN_CORE))
    for hill, colour in ((FAR_HILL, FAR_COLOUR), (NEAR_HILL, NEAR_COLOUR)):
        draw.polygon([(x * k, y * k) for x, y in _bezier_points(hill)], fill=_rgb(colour))
    return img.resize((size, size), Image.LANCZOS)


def _svg_path(hill):
    (x, y), segments = hill
    d = [f"M{x:g},{y:g}"]
    for c1, c2, end in segments:
        d.append("C" + " ".join(f"{px:g},{py:g}" for px, py in (c1, c2, end)))
    return " ".join(d) + " V32 H0 Z"


def make_svg():
    cx, cy, r = SUN
    stops = "\n".join(f'      <stop offset="{t:g}" stop-color="{c}"/>' for t, c in SKY_STOPS)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>Calorimo</title>
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
{stops}
    </linearGradient>
  </defs>
  <rect width="32" height="32" fill="url(#sky)"/>
  <circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{SUN_COLOUR}"/>
  <circle cx="{cx:g}" cy="{cy:g}" r="{r * 0.62:g}" fill="{SUN_CORE}"/>
  <path d="{_svg_path(FAR_HILL)}" fill="{FAR_COLOUR}"/>
  <path d="{_svg_path(NEAR_HILL)}" fill="{NEAR_COLOUR}"/>
</svg>
""".encode()


def _png(img):
    out = io.BytesIO()
    img.save(out, "PNG", optimize=True)
    return out.getvalue()


def _mix(a, b, f=0.5):
    return tuple(round(x + (y - x) * f) for x, y in zip(a, b))


def icon_palette():
    """The 16 colours of the 32-pixel icon: sky bands, the sun, the hills, and
    the blends their edges need."""
    sky = [_sky_colour(t) for t in (0.06, 0.18, 0.29, 0.38, 0.46, 0.53, 0.60)]
    sun, core = _rgb(SUN_COLOUR), _rgb(SUN_CORE)
    far, near = _rgb(FAR_COLOUR), _rgb(NEAR_COLOUR)
    blends = [_mix(sun, sky[4]), _mix(sun, core), _mix(far, sun), _mix(far, sky[5]),
              _mix(near, far)]
    return sky + [sun, core, far, near] + blends


def icon_16_colours():
    """The 32-pixel rendering mapped, without dithering, onto the icon palette."""
    palette = icon_palette()
    assert len(palette) == 16
    pal_img = Image.new("P", (1, 1))
    pal_img.putpalette([c for colour in palette for c in colour] + [0] * (256 - 16) * 3)
    img = render_icon(32).quantize(palette=pal_img, dither=Image.Dither.NONE)
    return img, palette


def make_ico():
    """A classic icon file: one 32 x 32 DIB of 4 bits per pixel and its AND mask."""
    img, palette = icon_16_colours()
    w = h = 32
    px = img.load()
    xor_rows = []
    for y in reversed(range(h)):  # DIB rows run bottom-up
        row = bytearray()
        for x in range(0, w, 2):
            row.append((px[x, y] << 4) | px[x + 1, y])
        xor_rows.append(bytes(row))  # 16 bytes: already a multiple of 4
    xor = b"".join(xor_rows)
    and_mask = bytes(4 * h)  # every pixel opaque; 32 bits a row, 4-byte aligned
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, len(xor) + len(and_mask),
                         0, 0, 16, 0)
    image = header + colours + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


# ---------------------------------------------------------------------------
# The error box's stop icon: a white cross on a red disc with a darker rim,
# on a 32 x 32 grid.

STOP_SIZE = 32


def render_stop(size):
    big = size * SS
    k = big / STOP_SIZE
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse([1 * k, 1 * k, 31 * k, 31 * k], fill=(150, 20, 20, 255))
    draw.ellipse([2.5 * k, 2.5 * k, 29.5 * k, 29.5 * k], fill=(215, 40, 35, 255))
    for (x0, y0, x1, y1) in (((10, 10, 22, 22)), ((22, 10, 10, 22))):
        draw.line([x0 * k, y0 * k, x1 * k, y1 * k], fill=(255, 255, 255, 255), width=round(3.6 * k))
    return img.resize((size, size), Image.LANCZOS)


def outputs():
    files = {
        "about/pictures/about.bmp": make_about(),
        "about/pictures/about@2x.png": make_about_2x(),
        "app/calorimo.ico": make_ico(),
        f"app/icons/{APP_ID}.svg": make_svg(),
    }
    files["platform/pictures/stop.png"] = _png(render_stop(STOP_SIZE))
    files["platform/pictures/stop@2x.png"] = _png(render_stop(2 * STOP_SIZE))
    for n in ICON_SIZES:
        files[f"app/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"] = _png(render_icon(n))
    return files


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    for rel, data in outputs().items():
        path = ROOT / rel
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(rel)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"wrote {rel} ({len(data)} bytes)")
    if stale:
        print("make-pictures: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
