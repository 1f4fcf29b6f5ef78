#!/usr/bin/env python3
"""Draws the four button glyphs and the main icon from the pixel art below.

Run it to rewrite Glyph1.bmp .. Glyph4.bmp, MainIcon.ico, MainIcon.png and the
desktop icons under hicolor/ next to this script (or in the folder given as the
first argument).  The output is the same byte for byte on every run.
`--preview FILE.png` also writes an enlarged picture of the glyphs and the icon
for looking at; keep that out of the repository.

Standard library only, so it runs anywhere Python 3 does.
"""

import os
import struct
import sys
import zlib

# --- Glyphs: 24 x 22, 24-bit --------------------------------------------------

GLYPH_W, GLYPH_H = 24, 22

# The button treats every pixel of the bottom-left pixel's colour as transparent,
# so '.' (the border) and the beige half of the chequer both show the button face.
BEIGE = (236, 233, 216)
WHITE = (255, 255, 255)

GLYPH_COLOURS = {
    '.': BEIGE,
    'g': (172, 168, 153),  # light side of the little window's frame
    'k': (0, 0, 0),
    'w': WHITE,
    'b': (0, 0, 255),      # title bar
    'n': (0, 0, 128),      # dark blue
    'y': (255, 255, 0),
    'c': (0, 255, 255),
    'r': (255, 0, 0),
    'G': (0, 192, 0),      # sign over the door
    'l': (192, 192, 192),  # light grey
    'd': (128, 128, 128),  # dark grey
}

# Two-colour dithers: the first colour where x + y is even, the second where odd.
GLYPH_DITHERS = {
    ':': (WHITE, BEIGE),                    # window ground
    'Y': ((255, 255, 0), WHITE),            # folder
    'C': ((0, 255, 255), (0, 128, 128)),    # floppy body
    'B': ((0, 0, 255), (0, 0, 128)),        # door leaf
    'O': ((0, 255, 255), WHITE),            # daylight through the door
}

GLYPHS = {
    # Open: an open folder in the middle of a little window.
    1: [
        "........................",
        ".gggggggggggggggggggggk.",
        ".gbbbbbbbbbbbbbbbbwwkbk.",
        ".gbbbbbbbbbbbbbbbbwkkbk.",
        ".gbbbbbbbbbbbbbbbbbbbbk.",
        ".g::::::::::::::::::::k.",
        ".g::::::::::::::::::::k.",
        ".g:::kkkk:::::::::::::k.",
        ".g::kyyyyk::::::::::::k.",
        ".g::kyyyyykkkkkkkk::::k.",
        ".g::kyyyyyyyyyyyyk::::k.",
        ".g::kyykkkkkkkkkkkkk::k.",
        ".g::kykYYYYYYYYYYYYk::k.",
        ".g::kykYYYYYYYYYYYk:::k.",
        ".g::kkYYYYYYYYYYYYk:::k.",
        ".g::kkYYYYYYYYYYYk::::k.",
        ".g::kkkkkkkkkkkkkk::::k.",
        ".g::::::::::::::::::::k.",
        ".g::::::::::::::::::::k.",
        ".g::::::::::::::::::::k.",
        ".kkkkkkkkkkkkkkkkkkkkkk.",
        "........................",
    ],
    # Backup then rewrite: a floppy disk.
    2: [
        "........................",
        ".gggggggggggggggggggggk.",
        ".gbbbbbbbbbbbbbbbbwwkbk.",
        ".gbbbbbbbbbbbbbbbbwkkbk.",
        ".gbbbbbbbbbbbbbbbbbbbbk.",
        ".g::::::::::::::::::::k.",
        ".g:::kkkkkkkkkkkkk::::k.",
        ".g:::kCwwwwwwwwwwCk:::k.",
        ".g:::kCwnnnnnnnnwCk:::k.",
        ".g:::kCwwwwwwwwwwCk:::k.",
        ".g:::kCwnnnnnwwwwCk:::k.",
        ".g:::kCwwwwwwwwwwCk:::k.",
        ".g:::kCCCCCCCCCCCCk:::k.",
        ".g:::kCCkkkkkkkkCCk:::k.",
        ".g:::kCCklllcclkCCk:::k.",
        ".g:::kCCklllcclkCCk:::k.",
        ".g:::kCCkllllllkCCk:::k.",
        ".g:::kCCkllllllkCCk:::k.",
        ".g:::kkkkkkkkkkkkkk:::k.",
        ".g::::::::::::::::::::k.",
        ".kkkkkkkkkkkkkkkkkkkkkk.",
        "........................",
    ],
    # Save as: a folder, an arrow down to a drive.
    3: [
        "........................",
        ".gggggggggggggggggggggk.",
        ".g::::::::::::::::::::k.",
        ".g:wwkkkwwwwwwwwwwwww:k.",
        ".g:wkYYYkkkkwwwwwwwww:k.",
        ".g:wkYYYYYYYkwwwwwwww:k.",
        ".g:wkYYYYYYYkkkkkkwww:k.",
        ".g:wkYYYYYYYkwwwwkwww:k.",
        ".g:wkkkkkkkkkwwwwkwww:k.",
        ".g:wwwwwwwwwwwwwwkwww:k.",
        ".g:wwwwwwwwwwwwkkkkkw:k.",
        ".g:wwwwwwwwwwwwwkkkww:k.",
        ".g:wwwwwwwwwwwwwwkwww:k.",
        ".g:wwwwwwwwwwwwwwwwww:k.",
        ".g:wkkkkkkkkkkkkkkkww:k.",
        ".g:wklllllllllllllkdw:k.",
        ".g:wklrrllllllllllkdw:k.",
        ".g:wkkkkkkkkkkkkkkkdw:k.",
        ".g:wwdddddddddddddddw:k.",
        ".g::::::::::::::::::::k.",
        ".kkkkkkkkkkkkkkkkkkkkkk.",
        "........................",
    ],
    # Exit: an open doorway with a sign over it and steps in front.
    4: [
        "........................",
        ".gggggggggggggggggggggk.",
        ".gbbbbbbbbbbbbbbbbwwkbk.",
        ".gbbbbbbbbbbbbbbbbwkkbk.",
        ".gbbbbbbbbbbbbbbbbbbbbk.",
        ".g::kkkkkkkkkkkkkkkk::k.",
        ".g::kkkkkGGGGGGkkkkk::k.",
        ".g::kkkkkkkkkkkkkkkk::k.",
        ".g:::nnnnnnnnnnnnnn:::k.",
        ".g:::nBOOOOOOOOOOOn:::k.",
        ".g:::nBBBOOOOOOOOOn:::k.",
        ".g:::nBBBnOOOOOOOOn:::k.",
        ".g:::nBBBnOOOOOOOOn:::k.",
        ".g:::nBBynOOOOOOOOn:::k.",
        ".g:::nBBBnOOOOOOOOn:::k.",
        ".g:::nBBBnOOOOOOOOn:::k.",
        ".g:::nBBOOOOOOOOOOn:::k.",
        ".g::llllllllllllllll::k.",
        ".g::dddddddddddddddd::k.",
        ".g:llllllllllllllllll:k.",
        ".kkkkkkkkkkkkkkkkkkkkkk.",
        "........................",
    ],
}


def glyph_pixels(art):
    """Rows of RGB tuples, top row first."""
    assert len(art) == GLYPH_H, len(art)
    rows = []
    for y, line in enumerate(art):
        assert len(line) == GLYPH_W, (y, len(line), line)
        row = []
        for x, ch in enumerate(line):
            if ch in GLYPH_DITHERS:
                row.append(GLYPH_DITHERS[ch][(x + y) % 2])
            else:
                row.append(GLYPH_COLOURS[ch])
        rows.append(row)
    # The border colour is the transparent one only if it sits bottom-left.
    assert rows[-1][0] == BEIGE
    return rows


def bmp24(rows):
    """Uncompressed 24-bit BMP with a BITMAPINFOHEADER, rows bottom-up."""
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = b''.join(bytes((b, g, r)) for r, g, b in row)
        data += line + b'\0' * (stride - len(line))
    offset = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info_header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data),
                              2835, 2835, 0, 0)
    return file_header + info_header + bytes(data)


# --- Main icon: 32 x 32, 16 colours -------------------------------------------

ICON_SIZE = 32

# The standard 16-colour palette, in its usual order.
STANDARD_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Art character -> palette index; '.' is transparent.
ICON_COLOURS = {
    'k': 0,   # black: doors
    'n': 4,   # navy: shaded right edge
    'l': 7,   # silver: unlit window
    'y': 11,  # yellow: lit window
    'b': 12,  # blue: walls
    'c': 14,  # cyan: top and left edges
}

# Four high-rise blocks, the two behind taller, the two in front with doors.
ICON = [
    ".........ccccccccccc............",
    ".........cbbbbbbbbbn............",
    ".........cblblblblbn............",
    ".........cbbbbbbbbbn............",
    ".........cbbbbbbbbbccccccccccc..",
    ".........cblbyblbybcbbbbbbbbbn..",
    ".........cbbbbbbbbbcblblblblbn..",
    ".........cbbbbbbbbbcbbbbbbbbbn..",
    ".........cblblblblbcbbbbbbbbbn..",
    ".........cbbbbbbbbbcbyblbyblbn..",
    "..ccccccccccccbbbbbcbbbbbbbbbn..",
    "..cbbbbbbbbbbnbyblbcbbbbbbbbbn..",
    "..cbyblbyblbbnbbbbbcblblblblbn..",
    "..cbbbbbbbbbbnbbbbbcbbbbbbbbbn..",
    "..cbbbbbbbbbbnblblbcbbbbbbbbbn..",
    "..cblblblblbbnccccccccccccbybn..",
    "..cbbbbbbbbbbncbbbbbbbbbbnbbbn..",
    "..cbbbbbbbbbbncblblblblbbnbbbn..",
    "..cblbyblbybbncbbbbbbbbbbnblbn..",
    "..cbbbbbbbbbbncbbbbbbbbbbnbbbn..",
    "..cbbbbbbbbbbncbyblbyblbbnbbbn..",
    "..cblblblblbbncbbbbbbbbbbnblbn..",
    "..cbbbbbbbbbbncbbbbbbbbbbnbbbn..",
    "..cbbbbbbbbbbncblblblblbbnbbbn..",
    "..cbyblbyblbbncbbbbbbbbbbnblbn..",
    "..cbbbbbbbbbbncbbbbbbbbbbnbbbn..",
    "..cbbbbbbbbbbncblbyblbybbnbbbn..",
    "..cblblblblbbncbbbbbbbbbbnbybn..",
    "..cbbbkkkbbbbncbbbkkkbbbbnbbbn..",
    "..cbbbkkkbbbbncblbkkkblbbnbbbn..",
    "..cbbbkkkbbbbncbbbkkkbbbbnbbbn..",
    "..cbbbkkkbbbbncbbbkkkbbbbnbbbn..",
]


# Smaller sizes are redrawn rather than scaled down, since dropping rows and
# columns of the 32 px art breaks the window grid.  The same four blocks, windows
# one pixel with a gap, doors at the foot of the two in front.
ICON_16 = [
    "....cccccc......",
    "....cbybln......",
    "....cbbbbcccccc.",
    "....cblbycbybln.",
    "....cbbbbcbbbbn.",
    ".ccccccbycblbyn.",
    ".cbbbbnbbcbbbbn.",
    ".cbyblnccccccln.",
    ".cbbbbncbbbbnbn.",
    ".cblbyncbyblnyn.",
    ".cbbbbncbbbbnbn.",
    ".cbyblncblbynln.",
    ".cbbbbncbbbbnbn.",
    ".cbkkbncbkkbnyn.",
    ".cbkkbncbkkbnbn.",
    ".cbkkbncbkkbnln.",
]

ICON_22 = [
    ".......ccccccc........",
    ".......cbbbbbn........",
    ".......cblblbn........",
    ".......cbbbbbcccccccc.",
    ".......cbbbbbcbbbbbbn.",
    ".......cbyblbcblblbbn.",
    "..ccccccccbbbcbbbbbbn.",
    "..cbbbbbbnbbbcbbbbbbn.",
    "..cblbybbnblbcbyblbbn.",
    "..cbbbbbbnbbbcbbbbbbn.",
    "..cbbbbbbnccccccccbbn.",
    "..cblblbbncbbbbbbnbbn.",
    "..cbbbbbbncblblbbnlbn.",
    "..cbbbbbbncbbbbbbnbbn.",
    "..cbyblbbncbbbbbbnbbn.",
    "..cbbbbbbncbyblbbnybn.",
    "..cbbbbbbncbbbbbbnbbn.",
    "..cblblbbncbbbbbbnbbn.",
    "..cbbbbbbncbblbybnlbn.",
    "..cbbkkbbncbbkkbbnbbn.",
    "..cbbkkbbncbbkkbbnbbn.",
    "..cbbkkbbncbbkkbbnbbn.",
]

ICON_24 = [
    "........ccccccc.........",
    "........cbbbbbn.........",
    "........cbyblbn.........",
    "........cbbbbbccccccccc.",
    "........cbbbbbcbbbbbbbn.",
    "........cblblbcbyblbybn.",
    "........cbbbbbcbbbbbbbn.",
    "..cccccccccbbbcbbbbbbbn.",
    "..cbbbbbbbnbybcblblblbn.",
    "..cblblblbnbbbcbbbbbbbn.",
    "..cbbbbbbbnbbbcbbbbbbbn.",
    "..cbbbbbbbnccccccccclbn.",
    "..cblbyblbncbbbbbbbnbbn.",
    "..cbbbbbbbncblblblbnbbn.",
    "..cbbbbbbbncbbbbbbbnlbn.",
    "..cblblblbncbbbbbbbnbbn.",
    "..cbbbbbbbncbyblbybnbbn.",
    "..cbbbbbbbncbbbbbbbnybn.",
    "..cbyblbybncbbbbbbbnbbn.",
    "..cbbbbbbbncbbbbbbbnbbn.",
    "..cbbkkkbbncbbkkkbbnbbn.",
    "..cbbkkkbbncbbkkkbbnbbn.",
    "..cbbkkkbbncbbkkkbbnbbn.",
    "..cbbkkkbbncbbkkkbbnbbn.",
]

# Desktop icon sizes: the art each is drawn from and the whole factor it is
# enlarged by, pixel for pixel, so no size is blurred.
DESKTOP_ICONS = {
    16: (ICON_16, 1),
    22: (ICON_22, 1),
    24: (ICON_24, 1),
    32: (ICON, 1),
    48: (ICON_24, 2),
    64: (ICON, 2),
    128: (ICON, 4),
    256: (ICON, 8),
}


def icon_indices(art):
    """Rows of palette indices (None for transparent), top row first."""
    size = len(art)
    rows = []
    for y, line in enumerate(art):
        assert len(line) == size, (y, len(line), line)
        rows.append([None if ch == '.' else ICON_COLOURS[ch] for ch in line])
    return rows


def ico4(rows):
    """One-image ICO: a 4-bit BITMAPINFOHEADER image, XOR bitmap then AND mask."""
    size = len(rows)
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        nibbles = [0 if i is None else i for i in row]
        line = bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, size, 2))
        xor += line + b'\0' * (-len(line) % 4)
        bits = bytearray(mask_stride)
        for x, i in enumerate(row):
            if i is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in STANDARD_PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0,
                       len(xor) + len(mask), 0, 0, 16, 0)
    image = info + palette + bytes(xor) + bytes(mask)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


def icon_rgba(rows):
    return [[(0, 0, 0, 0) if i is None else STANDARD_PALETTE[i] + (255,)
             for i in row] for row in rows]


def enlarged(rows, factor):
    """Every pixel as a factor x factor square: nearest neighbour, no blur."""
    return [[px for px in row for _ in range(factor)]
            for row in rows for _ in range(factor)]


def svg(rows):
    """The art as one rectangle per run of a colour along a row, crisp at any size."""
    size = len(rows)
    rects = []
    for y, row in enumerate(rows):
        x = 0
        while x < size:
            i = row[x]
            end = x
            while end < size and row[end] == i:
                end += 1
            if i is not None:
                rects.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>'
                             % ((x, y, end - x) + STANDARD_PALETTE[i]))
            x = end
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d" shape-rendering="crispEdges">\n' % (size, size, size, size)
            + ''.join('  %s\n' % r for r in rects) + '</svg>\n').encode('ascii')


# --- PNG ------------------------------------------------------------------------

def png(rows):
    """8-bit RGBA (4-tuples) or RGB (3-tuples) PNG, no filtering."""
    h, w = len(rows), len(rows[0])
    channels = len(rows[0][0])
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    ihdr = struct.pack('>IIBBBBB', w, h, 8, 6 if channels == 4 else 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# --- Preview --------------------------------------------------------------------

BUTTON_FACE = (240, 240, 240)
PREVIEW_BACK = (96, 96, 96)


def preview(glyphs, icon, scale=8, gap=8):
    """Top row: the glyphs as stored and the icon on a chequer.  Bottom row: the
    glyphs with their transparent colour showing a button face, the icon on it."""
    def on(back, rows):
        return [[px[:3] if px[3] else back(x, y) for x, px in enumerate(row)]
                for y, row in enumerate(rows)]
    chequer = on(lambda x, y: (204, 204, 204) if (x // 4 + y // 4) % 2 else (153, 153, 153), icon)
    face = on(lambda x, y: BUTTON_FACE, icon)
    top = list(glyphs) + [chequer]
    bottom = [[[BUTTON_FACE if px == rows[-1][0] else px for px in row] for row in rows]
              for rows in glyphs] + [face]
    cell_w = max(len(p[0]) for p in top) * scale + gap
    cell_h = max(len(p) for p in top) * scale + gap
    width, height = len(top) * cell_w + gap, 2 * cell_h + gap
    canvas = [[PREVIEW_BACK] * width for _ in range(height)]
    for r, line_of_pictures in enumerate((top, bottom)):
        for c, p in enumerate(line_of_pictures):
            for y, row in enumerate(p):
                for dy in range(scale):
                    out = canvas[gap + r * cell_h + y * scale + dy]
                    for x, px in enumerate(row):
                        left = gap + c * cell_w + x * scale
                        out[left:left + scale] = [px] * scale
    return canvas


# --- Main -----------------------------------------------------------------------

def main(argv):
    args = argv[1:]
    preview_path = None
    if '--preview' in args:
        i = args.index('--preview')
        preview_path = args[i + 1]
        del args[i:i + 2]
    out_dir = args[0] if args else os.path.dirname(os.path.abspath(__file__))

    files = {}
    glyph_rows = []
    for n in sorted(GLYPHS):
        rows = glyph_pixels(GLYPHS[n])
        glyph_rows.append(rows)
        files['Glyph%d.bmp' % n] = bmp24(rows)
    icon = icon_indices(ICON)
    assert len(icon) == ICON_SIZE
    files['MainIcon.ico'] = ico4(icon)
    files['MainIcon.png'] = png(icon_rgba(icon))
    for size, (art, factor) in sorted(DESKTOP_ICONS.items()):
        rows = icon_rgba(icon_indices(art))
        assert len(rows) * factor == size, size
        files['hicolor/%dx%d/apps/quolmar.png' % (size, size)] = png(enlarged(rows, factor))
    files['hicolor/scalable/apps/quolmar.svg'] = svg(icon)

    for name, data in files.items():
        path = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
    if preview_path:
        with open(preview_path, 'wb') as f:
            f.write(png(preview(glyph_rows, icon_rgba(icon))))


if __name__ == '__main__':
    main(sys.argv)
