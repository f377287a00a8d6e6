#!/usr/bin/env python3
"""Draws the story campaign's contact sheet: every course as a small picture
(driftgrid-course render) with its pieces drawn as icons, its map number, name and
tier, and under them the course's idea (an "idea" column of the table) or else what
it holds in short ("2 KEY 1 DOOR 4 MINE", then its special ground), in table order,
the final sections last, with a legend of the icons at the bottom. Standard library
only, so it runs anywhere the tool does.

    campaign_sheet.py TOOL TABLE OUT.png [--columns N] [--scale S]
"""
import argparse
import gzip
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from campaign_sheet_pieces import LEGEND, PIECES, draw_icon, pieces_of, summary

# A 3 x 5 pixel font of our own: each glyph is five rows of three bits.
FONT = {
    'A': '010101111101101', 'B': '110101110101110', 'C': '011100100100011', 'D': '110101101101110',
    'E': '111100110100111', 'F': '111100110100100', 'G': '011100101101011', 'H': '101101111101101',
    'I': '111010010010111', 'J': '001001001101010', 'K': '101101110101101', 'L': '100100100100111',
    'M': '101111111101101', 'N': '110101101101101', 'O': '010101101101010', 'P': '110101110100100',
    'Q': '010101101110011', 'R': '110101110101101', 'S': '011100010001110', 'T': '111010010010010',
    'U': '101101101101111', 'V': '101101101101010', 'W': '101101111111101', 'X': '101101010101101',
    'Y': '101101010010010', 'Z': '111001010100111', '0': '111101101101111', '1': '010110010010111',
    '2': '110001010100111', '3': '110001010001110', '4': '101101111001001', '5': '111100110001110',
    '6': '011100111101111', '7': '111001010010010', '8': '111101111101111', '9': '111101111001110',
    '#': '101111101111101', ':': '000010000010000', '-': '000000111000000', '.': '000000000000010',
    "'": '010010000000000', ' ': '000000000000000', '/': '001001010100100',
    ',': '000000000010100', '!': '010010010000010', '?': '110001010000010', '(': '001010010010001',
    ')': '100010010010100', '+': '000010111010000',
}


def wrap(words, width, lines):
    """Up to `lines` lines of at most `width` characters, breaking between words."""
    out, line = [], ''
    for word in words.split():
        if line and len(line) + 1 + len(word) > width:
            out.append(line)
            line = word
        else:
            line = (line + ' ' + word).strip()
    out.append(line)
    return [l[:width] for l in out[:lines]]


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), 'only 8-bit RGB or RGBA'
            bpp = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[j:j + 3]) for j in range(0, stride, bpp))
        rows[-1] = list(rows[-1])
        prev = line
    return width, height, rows


def write_png(path, width, height, pixels):
    raw = b''.join(b'\x00' + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                  chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('tool')
    parser.add_argument('table')
    parser.add_argument('out')
    parser.add_argument('--columns', type=int, default=20)
    parser.add_argument('--scale', type=int, default=1)
    args = parser.parse_args()

    lines = open(args.table, encoding='utf-8').read().splitlines()
    header = lines[0].split('\t')
    rows = [dict(zip(header, line.split('\t'))) for line in lines[1:] if line]
    folder = os.path.dirname(os.path.abspath(args.table))
    tiles = []
    with tempfile.TemporaryDirectory() as tmp:
        for row in rows:
            course = os.path.join(tmp, 'course')
            with gzip.open(os.path.join(folder, row['file'])) as packed, open(course, 'wb') as out:
                out.write(packed.read())
            picture = os.path.join(tmp, row['id'] + '.png')
            subprocess.run([args.tool, 'render', course, picture, '--scale', str(args.scale)], check=True)
            readable = os.path.join(tmp, row['id'] + '.json')
            subprocess.run([args.tool, 'convert', course, readable], check=True)
            with open(readable, encoding='utf-8') as f:
                tiles.append((row, read_png(picture), json.load(f)))

    tile_w = max(t[1][0] for t in tiles)
    tile_h = max(t[1][1] for t in tiles)
    label_h, gap, legend_h = 43, 6, 16
    chars = max(1, tile_w // 4)
    columns = args.columns
    sheet_rows = (len(tiles) + columns - 1) // columns
    width = columns * (tile_w + gap) + gap
    height = sheet_rows * (tile_h + label_h + gap) + gap + legend_h
    pixels = bytearray([32, 34, 40] * (width * height))

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = bytes(colour)

    def text(x, y, words, colour):
        for i, ch in enumerate(words.upper()[:chars]):
            glyph = FONT.get(ch, FONT[' '])
            for gy in range(5):
                for gx in range(3):
                    if glyph[gy * 3 + gx] == '1':
                        put(x + i * 4 + gx, y + gy, colour)

    for index, (row, (w, h, picture), course) in enumerate(tiles):
        ox = gap + (index % columns) * (tile_w + gap)
        oy = gap + (index // columns) * (tile_h + label_h + gap)
        number = row['number'] if row['number'] != '0' else ('F' if row['kind'] == 'final' else 'B')
        colour = (255, 200, 90) if row['fight'] == '1' else (235, 235, 235)
        text(ox, oy, '#%s T%s %s' % (number, row['tier'], row['id']), colour)
        name = row['name']
        for i, line in enumerate(wrap(name, chars, 2)):
            text(ox, oy + 7 + 7 * i, line, colour)
        pieces, grounds = summary(course)
        idea = row.get('idea', '').strip()
        for i, line in enumerate(wrap(idea, chars, 3) if idea else wrap(pieces, chars, 2)):
            text(ox, oy + 21 + 7 * i, line, (150, 215, 255))
        if grounds and not idea:
            text(ox, oy + 35, wrap(grounds, chars, 1)[0], (170, 175, 185))
        for y in range(h):
            for x in range(w):
                put(ox + x, oy + label_h + y, picture[y][x])
        # The picture is y up, one cell `scale` pixels: icons sit on each piece's anchor cell.
        s = args.scale
        for piece, x, y in pieces_of(course):
            icon, tint, _ = PIECES[piece]
            draw_icon(put, ox + x * s + s // 2, oy + label_h + (h // s - 1 - y) * s + s // 2, icon, tint, s)

    lx, ly = gap + 6, height - legend_h + 4
    for piece, label in LEGEND:
        icon, tint, _ = PIECES[piece]
        draw_icon(put, lx, ly + 3, icon, tint, 1)
        text(lx + 7, ly + 1, label, (235, 235, 235))
        lx += 7 + 4 * len(label) + 12
    write_png(args.out, width, height, pixels)
    print('contact sheet: %d courses in %s' % (len(tiles), args.out))


if __name__ == '__main__':
    sys.exit(main())
