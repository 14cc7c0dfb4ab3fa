#!/usr/bin/env python3
"""Writes a long manual as a PDF, for the preview's memory benchmark.

The stand-in for a real service manual of thousands of pages: real English
text (the copyright and licence texts Debian installs under /usr/share), set
in Helvetica on US Letter pages with a running head and a page number, and
the figures a manual has: photographs (the JPEG photos that come with the
front end's graph package, drawn as they are), drawn schematics of many
strokes, and tables. A photo is stored once and drawn on many pages, so the
file stays a few MB however many pages it has.

    make_long_manual.py OUTPUT.pdf [PAGES] [PHOTO_DIR]
"""
import glob
import os
import sys
import zlib

PAGE_W, PAGE_H = 612, 792
MARGIN = 56
FONT_SIZE = 9.5
LEADING = 11.5
CHARS_PER_LINE = 104


def real_text():
    """Paragraphs of the system's documentation, as ASCII that Helvetica can show."""
    files = sorted(glob.glob("/usr/share/doc/*/copyright")) + sorted(glob.glob("/usr/share/common-licenses/*"))
    for path in files:
        try:
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except OSError:
            continue
        for paragraph in text.split("\n\n"):
            words = paragraph.split()
            if len(words) >= 4:
                yield " ".join(w.encode("ascii", "replace").decode() for w in words)


def wrapped(paragraphs, width=CHARS_PER_LINE):
    """Lines of at most `width` characters, a blank line between paragraphs; endless."""
    while True:
        any_text = False
        for paragraph in paragraphs():
            any_text = True
            line = ""
            for word in paragraph.split(" "):
                word = word[:width]
                if line and len(line) + 1 + len(word) > width:
                    yield line
                    line = word
                else:
                    line = f"{line} {word}" if line else word
            if line:
                yield line
            yield ""
        if not any_text:
            raise SystemExit("no text found under /usr/share/doc or /usr/share/common-licenses")


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def text_block(lines, x, y):
    out = [f"BT /F1 {FONT_SIZE} Tf {LEADING} TL {x} {y} Td"]
    for line in lines:
        out.append(f"{pdf_string(line)} '")
    out.append("ET")
    return "\n".join(out)


def schematic(seed, x, y, w, h):
    """A wiring drawing: boxes, their pins and the wires between them."""
    state = seed * 2654435761 % 4294967296

    def rand(n):
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return state % n

    ops = ["q 0.6 w 0 0 0 RG", f"{x} {y} {w} {h} re S"]
    boxes = []
    for _ in range(14):
        bw, bh = 40 + rand(60), 20 + rand(40)
        bx, by = x + 8 + rand(int(w - bw - 16)), y + 8 + rand(int(h - bh - 16))
        boxes.append((bx, by, bw, bh))
        ops.append(f"{bx} {by} {bw} {bh} re S")
        for p in range(0, bh, 6):
            ops.append(f"{bx - 5} {by + p} m {bx} {by + p} l S {bx + bw} {by + p} m {bx + bw + 5} {by + p} l S")
    for _ in range(60):
        a, b = boxes[rand(len(boxes))], boxes[rand(len(boxes))]
        ax, ay = a[0] + a[2] + 5, a[1] + rand(a[3])
        bx, by = b[0] - 5, b[1] + rand(b[3])
        mid = (ax + bx) / 2
        ops.append(f"{ax} {ay} m {mid} {ay} l {mid} {by} l {bx} {by} l S")
    ops.append("Q")
    return "\n".join(ops)


def table(rows, x, y, w):
    ops = ["q 0.4 w"]
    row_h = 13
    for r in range(rows + 1):
        ops.append(f"{x} {y - r * row_h} m {x + w} {y - r * row_h} l S")
    for c in range(5):
        cx = x + c * w / 4
        ops.append(f"{cx} {y} m {cx} {y - rows * row_h} l S")
    ops.append("Q")
    cells = []
    for r in range(rows):
        cells.append(f"BT /F1 8 Tf {x + 4} {y - (r + 1) * row_h + 4} Td ({'Parameter' if r == 0 else f'P{r:02d}'}) Tj ET")
        for c in range(1, 4):
            cells.append(f"BT /F1 8 Tf {x + c * w / 4 + 4} {y - (r + 1) * row_h + 4} Td ({(r * 37 + c * 11) % 997 / 10:.1f}) Tj ET")
    return "\n".join(ops + cells)


def jpeg_size(data):
    """Width and height from a JPEG's frame header."""
    i = 2
    while i < len(data):
        if data[i] != 0xFF:
            i += 1
            continue
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
        i += 2 + length
    raise ValueError("not a JPEG")


def main():
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 2415
    here = os.path.dirname(os.path.abspath(__file__))
    photo_dir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "..", "..", "ui", "node_modules", "3d-force-graph", "example", "img-nodes", "imgs")
    photos = []
    for path in sorted(glob.glob(os.path.join(photo_dir, "*.jpg"))):
        with open(path, "rb") as f:
            data = f.read()
        try:
            photos.append((data, *jpeg_size(data)))
        except ValueError:
            pass
    if not photos:
        raise SystemExit(f"no JPEG photos under {photo_dir}")

    objects = {}  # number -> bytes

    def put(number, body):
        objects[number] = body if isinstance(body, bytes) else body.encode("latin-1")

    def stream(number, dictionary, data):
        put(number, f"<< {dictionary} /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream")

    # 1 catalog, 2 page tree, 3 font, 4.. photos, then a page and its contents per page.
    put(1, "<< /Type /Catalog /Pages 2 0 R >>")
    put(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    photo_objects = []
    for i, (data, w, h) in enumerate(photos):
        number = 4 + i
        stream(number, f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", data)
        photo_objects.append(number)
    xobjects = " ".join(f"/Im{i} {n} 0 R" for i, n in enumerate(photo_objects))
    first_page = 4 + len(photos)

    lines = wrapped(lambda: real_text())
    body_top = PAGE_H - MARGIN - 22
    full_lines = int((body_top - MARGIN - 10) / LEADING)
    kids = []
    for p in range(1, pages + 1):
        chapter = (p - 1) // 40 + 1
        ops = [f"BT /F1 8 Tf {MARGIN} {PAGE_H - MARGIN + 6} Td (Service manual, chapter {chapter}) Tj ET",
               f"q 0.5 w {MARGIN} {PAGE_H - MARGIN} m {PAGE_W - MARGIN} {PAGE_H - MARGIN} l S Q",
               f"BT /F1 8 Tf {PAGE_W / 2 - 8} {MARGIN - 24} Td ({p}) Tj ET"]
        kind = p % 6
        y = body_top
        if kind in (1, 4):  # a photograph with its caption
            im = (p // 6) % len(photos)
            _, w, h = photos[im]
            draw_w = PAGE_W - 2 * MARGIN if kind == 1 else 300
            draw_h = draw_w * h / w
            ops.append(f"q {draw_w} 0 0 {draw_h:.1f} {MARGIN} {y - draw_h:.1f} cm /Im{im} Do Q")
            y -= draw_h + 14
            ops.append(f"BT /F1 8 Tf {MARGIN} {y:.1f} Td (Figure {chapter}-{p}. Assembly as seen from the service side.) Tj ET")
            y -= 20
        elif kind == 2:  # a drawn schematic
            ops.append(schematic(p, MARGIN, y - 330, PAGE_W - 2 * MARGIN, 330))
            y -= 350
        elif kind == 3:  # a table of settings
            ops.append(table(16, MARGIN, y, PAGE_W - 2 * MARGIN))
            y -= 16 * 13 + 20
        count = max(0, int((y - MARGIN - 10) / LEADING))
        ops.append(text_block([next(lines) for _ in range(min(count, full_lines))], MARGIN, y))
        content = zlib.compress("\n".join(ops).encode("latin-1"), 6)
        page_number, content_number = first_page + 2 * (p - 1), first_page + 2 * (p - 1) + 1
        stream(content_number, "/Filter /FlateDecode", content)
        put(page_number, f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {PAGE_W} {PAGE_H}] "
                         f"/Resources << /Font << /F1 3 0 R >> /XObject << {xobjects} >> >> /Contents {content_number} 0 R >>")
        kids.append(page_number)
    put(2, f"<< /Type /Pages /Count {pages} /Kids [{' '.join(f'{k} 0 R' for k in kids)}] >>")

    with open(out, "wb") as f:
        f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(objects):
            offsets[number] = f.tell()
            f.write(f"{number} 0 obj\n".encode() + objects[number] + b"\nendobj\n")
        xref = f.tell()
        size = max(objects) + 1
        f.write(f"xref\n0 {size}\n0000000000 65535 f \n".encode())
        for number in range(1, size):
            f.write(f"{offsets[number]:010d} 00000 n \n".encode())
        f.write(f"trailer\n<< /Size {size} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode())


if __name__ == "__main__":
    main()
