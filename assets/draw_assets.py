#!/usr/bin/python3
"""Draws the program's banner and icons into the folder of this script.

Run without arguments; the output depends only on this file, Pillow and the
Liberation fonts, so running it again gives the same pictures.
"""

from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
FONTS = Path("/usr/share/fonts/truetype/liberation2")

ORANGE = (247, 148, 30)
BLACK = (0, 0, 0)

BANNER_SIZE = (500, 158)
# The window hides the top rows of the banner and draws two black labels over
# its top-left corner; that corner stays light and empty.
HIDDEN_TOP = 8
LABELS_RIGHT = 96


def font(name, size):
    return ImageFont.truetype(str(FONTS / name), size)


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw_bus(d, x, y):
    """A side view of a city bus, 150 x 40 px, its top-left corner at (x, y)."""
    w, h = 150, 40
    d.rounded_rectangle((x, y, x + w, y + h), radius=7, fill=ORANGE, outline=(120, 60, 0))
    d.rectangle((x + 2, y + h - 10, x + w - 2, y + h - 6), fill=(60, 60, 60))
    for i in range(6):
        wx = x + 8 + i * 20
        d.rounded_rectangle((wx, y + 6, wx + 15, y + 20), radius=2, fill=(200, 228, 245))
    # Front door and windscreen.
    d.rectangle((x + w - 20, y + 6, x + w - 8, y + h - 12), fill=(200, 228, 245))
    d.line((x + w - 14, y + 6, x + w - 14, y + h - 12), fill=(120, 60, 0))
    for cx in (x + 30, x + w - 34):
        d.ellipse((cx - 9, y + h - 9, cx + 9, y + h + 9), fill=(30, 30, 30))
        d.ellipse((cx - 4, y + h - 4, cx + 4, y + h + 4), fill=(170, 170, 170))


def draw_banner(path):
    w, h = BANNER_SIZE
    img = Image.new("RGB", BANNER_SIZE)
    d = ImageDraw.Draw(img)

    # Sky: near white at the left, where the labels are, to pale blue at the right.
    left, right = (252, 252, 248), (214, 232, 248)
    for x in range(w):
        d.line((x, 0, x, h), fill=lerp(left, right, x / (w - 1)))

    # Road with a dashed centre line along the bottom of the visible part.
    road_top = 114
    d.rectangle((0, road_top, w, h), fill=(72, 74, 78))
    d.rectangle((0, road_top, w, road_top + 2), fill=(150, 150, 150))
    for x in range(4, w, 36):
        d.rectangle((x, 133, x + 20, 135), fill=(245, 245, 245))

    # Taxi checker stripe under the title, echoing the icon.
    cell, stripe_y = 6, 90
    stripe_left, stripe_right = LABELS_RIGHT + 14, 288  # ends before the bus
    for i, x in enumerate(range(stripe_left, stripe_right - cell + 1, cell)):
        for row in (0, 1):
            if (i + row) % 2 == 0:
                d.rectangle((x, stripe_y + row * cell, x + cell - 1, stripe_y + (row + 1) * cell - 1),
                            fill=BLACK)
    for y in (stripe_y - 3, stripe_y + 2 * cell + 1):
        d.rectangle((stripe_left, y, stripe_right - 1, y + 1), fill=ORANGE)

    draw_bus(d, 310, road_top - 16)

    title_x = LABELS_RIGHT + 14
    d.text((title_x, HIDDEN_TOP + 10), "ЗЕЛТА Воронеж", font=font("LiberationSans-Bold.ttf", 40),
           fill=(30, 45, 80))
    d.text((title_x + 1, HIDDEN_TOP + 58), "справочник маршрутов общественного транспорта",
           font=font("LiberationSans-Regular.ttf", 15), fill=(70, 80, 100))

    img.save(path, "JPEG", quality=90, optimize=True)


def draw_icon_png(path, size):
    """Two staggered rows of black squares on orange; a square is a quarter of the side."""
    img = Image.new("RGBA", (size, size), ORANGE + (255,))
    d = ImageDraw.Draw(img)
    for x, y, s in checker_squares(size):
        d.rectangle((x, y, x + s - 1, y + s - 1), fill=BLACK + (255,))
    img.save(path, "PNG", optimize=True)


def checker_squares(size):
    s = size // 4
    top = (size - 2 * s) // 2
    squares = []
    for row in (0, 1):
        for col in range(4):
            if (col + row) % 2 == 0:
                squares.append((col * s, top + row * s, s))
    return squares


def draw_icon_ico(path):
    """The Windows program icon: the 32 and 48 pixel pictures in one file."""
    images = []
    for size in (32, 48):
        img = Image.new("RGBA", (size, size), ORANGE + (255,))
        d = ImageDraw.Draw(img)
        for x, y, s in checker_squares(size):
            d.rectangle((x, y, x + s - 1, y + s - 1), fill=BLACK + (255,))
        images.append(img)
    images[1].save(path, "ICO", sizes=[(32, 32), (48, 48)], append_images=[images[0]])


def draw_icon_svg(path):
    size = 32
    rects = "\n".join(f'  <rect x="{x}" y="{y}" width="{s}" height="{s}" fill="#000000"/>'
                      for x, y, s in checker_squares(size))
    orange = "#{:02x}{:02x}{:02x}".format(*ORANGE)
    path.write_text(
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {size} {size}">\n'
        f'  <rect x="0" y="0" width="{size}" height="{size}" fill="{orange}"/>\n'
        f"{rects}\n"
        "</svg>\n",
        encoding="utf-8",
        newline="\n",
    )


def main():
    draw_banner(HERE / "banner.jpg")
    draw_icon_png(HERE / "icon.png", 32)
    draw_icon_png(HERE / "icon-48.png", 48)
    draw_icon_svg(HERE / "icon.svg")
    draw_icon_ico(HERE / "icon.ico")


if __name__ == "__main__":
    main()
