#!/usr/bin/env python3
"""Draws the program icon (resources/app.ico): a dark rounded tile with five
spectrum bars in the accent gradient. Standard library only, deterministic."""
import struct
import sys
import zlib

BG = (0x11, 0x16, 0x1A)
TOP = (0x1F, 0x97, 0xF7)      # accent
BOTTOM = (0xA4, 0x4C, 0xFB)   # second accent
BARS = [0.45, 0.8, 1.0, 0.65, 0.35]


def coverage_rounded_rect(px, py, size, radius):
    """Fraction of the pixel (px, py) inside the rounded square, 4x4 supersampled."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            x = px + (sx + 0.5) / 4
            y = py + (sy + 0.5) / 4
            cx = min(max(x, radius), size - radius)
            cy = min(max(y, radius), size - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                inside += 1
    return inside / 16.0


def render(size):
    """Returns rows of (r, g, b, a), top row first."""
    pixels = []
    radius = size * 0.22
    margin = size * 0.18
    slot = (size - 2 * margin) / len(BARS)
    bar_w = slot * 0.68
    base = size - margin
    for py in range(size):
        row = []
        for px in range(size):
            a = coverage_rounded_rect(px, py, size, radius)
            r, g, b = BG
            cx = px + 0.5
            cy = py + 0.5
            i = int((cx - margin) // slot) if cx >= margin else -1
            if 0 <= i < len(BARS):
                left = margin + i * slot + (slot - bar_w) / 2
                top = base - BARS[i] * (size - 2 * margin)
                if left <= cx < left + bar_w and top <= cy < base:
                    t = (cy - top) / max(base - top, 1)
                    r = round(TOP[0] + (BOTTOM[0] - TOP[0]) * t)
                    g = round(TOP[1] + (BOTTOM[1] - TOP[1]) * t)
                    b = round(TOP[2] + (BOTTOM[2] - TOP[2]) * t)
            row.append((r, g, b, round(a * 255)))
        pixels.append(row)
    return pixels


def bmp_entry(size):
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b'\x00' * (mask_row * size)
    return header + xor + and_mask


def png_entry(size):
    rows = render(size)
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in rows)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(out):
    sizes = [16, 24, 32, 48, 64, 256]
    images = [png_entry(s) if s >= 256 else bmp_entry(s) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'resources/app.ico')
