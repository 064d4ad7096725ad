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


def read_icons(path):
    """The icon's sizes and their files from icons.txt (one size and file a line, # for notes)."""
    icons = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            size, name = line.split()
            icons.append((int(size), name))
    return icons


ICONS = read_icons(HERE / "icons.txt")
ICON_SIZES = tuple(size for size, _ in ICONS)


def font(name, size):
    return ImageFont.truetype(str(FONTS / name), size)


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw_bus(d, x, y, k):
    """A side view of a city bus, 150 x 40 px at scale k, its top-left corner at (x, y)."""
    w, h = 150 * k, 40 * k
    d.rounded_rectangle((x, y, x + w, y + h), radius=7 * k, fill=ORANGE, outline=(120, 60, 0), width=k)
    d.rectangle((x + 2 * k, y + h - 10 * k, x + w - 2 * k, y + h - 6 * k), fill=(60, 60, 60))
    for i in range(6):
        wx = x + (8 + i * 20) * k
        d.rounded_rectangle((wx, y + 6 * k, wx + 15 * k, y + 20 * k), radius=2 * k, fill=(200, 228, 245))
    # Front door and windscreen.
    d.rectangle((x + w - 20 * k, y + 6 * k, x + w - 8 * k, y + h - 12 * k), fill=(200, 228, 245))
    d.line((x + w - 14 * k, y + 6 * k, x + w - 14 * k, y + h - 12 * k), fill=(120, 60, 0), width=k)
    for cx in (x + 30 * k, x + w - 34 * k):
        d.ellipse((cx - 9 * k, y + h - 9 * k, cx + 9 * k, y + h + 9 * k), fill=(30, 30, 30))
        d.ellipse((cx - 4 * k, y + h - 4 * k, cx + 4 * k, y + h + 4 * k), fill=(170, 170, 170))


def draw_banner(path, k=1):
    """The banner at k times its size, from the one description of it in 1x pixels.

    A run of pixels p .. q at 1x covers k * p .. k * (q + 1) - 1 at scale k."""
    w, h = BANNER_SIZE[0] * k, BANNER_SIZE[1] * k
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)

    def box(x0, y0, x1, y1):
        return (x0 * k, y0 * k, (x1 + 1) * k - 1, (y1 + 1) * k - 1)

    # Sky: near white at the left, where the labels are, to pale blue at the right.
    left, right = (252, 252, 248), (214, 232, 248)
    for x in range(w):
        d.line((x, 0, x, h), fill=lerp(left, right, x / (w - 1)))

    # Road with a dashed centre line along the bottom of the visible part.
    road_top = 114
    d.rectangle(box(0, road_top, BANNER_SIZE[0], BANNER_SIZE[1]), fill=(72, 74, 78))
    d.rectangle(box(0, road_top, BANNER_SIZE[0], road_top + 2), fill=(150, 150, 150))
    for x in range(4, BANNER_SIZE[0], 36):
        d.rectangle(box(x, 133, x + 20, 135), fill=(245, 245, 245))

    # Taxi checker stripe under the title, echoing the icon.
    cell, stripe_y = 6, 90
    stripe_left, stripe_right = LABELS_RIGHT + 14, 288  # ends before the bus
    for i, x in enumerate(range(stripe_left, stripe_right - cell + 1, cell)):
        for row in (0, 1):
            if (i + row) % 2 == 0:
                d.rectangle(box(x, stripe_y + row * cell, x + cell - 1, stripe_y + (row + 1) * cell - 1),
                            fill=BLACK)
    for y in (stripe_y - 3, stripe_y + 2 * cell + 1):
        d.rectangle(box(stripe_left, y, stripe_right - 1, y + 1), fill=ORANGE)

    draw_bus(d, 310 * k, (road_top - 16) * k, k)

    title_x = LABELS_RIGHT + 14
    d.text((title_x * k, (HIDDEN_TOP + 10) * k), "ЗЕЛТА Воронеж", font=font("LiberationSans-Bold.ttf", 40 * k),
           fill=(30, 45, 80))
    d.text(((title_x + 1) * k, (HIDDEN_TOP + 58) * k), "справочник маршрутов общественного транспорта",
           font=font("LiberationSans-Regular.ttf", 15 * k), fill=(70, 80, 100))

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
    """The Windows program icon: every size in one file, so the shell never scales a picture."""
    images = []
    for size in ICON_SIZES:
        img = Image.new("RGBA", (size, size), ORANGE + (255,))
        d = ImageDraw.Draw(img)
        for x, y, s in checker_squares(size):
            d.rectangle((x, y, x + s - 1, y + s - 1), fill=BLACK + (255,))
        images.append(img)
    images[-1].save(path, "ICO", sizes=[(s, s) for s in ICON_SIZES], append_images=images[:-1])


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
    draw_banner(HERE / "banner@2x.jpg", 2)
    for size, name in ICONS:
        draw_icon_png(HERE / name, size)
    draw_icon_svg(HERE / "icon.svg")
    draw_icon_ico(HERE / "icon.ico")


if __name__ == "__main__":
    main()
