"""Prints the tables of scripts/bench-render from its raw results.

  render_bench_table.py LAYOUT_JSON CURRENT_JSONL [BEFORE_JSONL BEFORE_NAME]

LAYOUT_JSON is Google Benchmark's JSON output of render_layout_bench (medians
of repetitions); each JSONL file holds one line per style from
render_bench.exe --style N. With a second build, a table of both follows.
"""
import json
import sys
import unicodedata


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def pad(text, n):
    return text + " " * max(0, n - width(text))


def read_styles(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("{"):
                row = json.loads(line)
                rows[row["style"]] = row
    return rows


def read_layout(path):
    layout = {}
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        style = int(b["run_name"].split("/")[1])
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        layout[style] = (b["real_time"] * scale, b["allocs"])
    return layout


def number(v):
    return f"{v:.0f}" if abs(v - round(v)) < 0.05 else f"{v:.1f}"


def main():
    layout = read_layout(sys.argv[1])
    current = read_styles(sys.argv[2])
    before = read_styles(sys.argv[3]) if len(sys.argv) > 4 else None
    name_width = 26

    print("One frame of each style at 760 x 360 from the fixed spectrum, every style in a Wine process of its own.")
    print("Per frame: Direct2D draw calls, brushes made (solid; gradient), gradient stop collections, geometries and")
    print("heap allocations of the program's own code, counted in the Windows build; the layout code natively")
    print("(allocations after its first frames, median microseconds); ms of RenderSpectrum under Wine and its ratio to")
    print("the background-only frame of the same process (best of 3 interleaved rounds).")
    print()
    head = (f"{'style':<6}{pad('name', name_width)}{'draws':>7}{'solid':>7}{'grad':>6}{'stops':>6}{'geoms':>6}"
            f"{'allocs':>7}{'layout allocs':>14}{'layout us':>10}{'bg ms':>8}{'ms':>9}{'x bg':>7}")
    print(head)
    worst = None
    for style in sorted(current):
        r = current[style]
        us, allocs = layout.get(style, (float("nan"), float("nan")))
        ratio = r["ms"] / r["background_ms"]
        if worst is None or ratio > worst[1]:
            worst = (style, ratio)
        print(f"{style:<6}{pad(r['name'], name_width)}{number(r['draws']):>7}{number(r['solid_brushes']):>7}"
              f"{number(r['other_brushes']):>6}{number(r['stop_collections']):>6}{number(r['geometries']):>6}"
              f"{number(r['allocations']):>7}{number(allocs):>14}{us:>10.1f}{r['background_ms']:>8.2f}"
              f"{r['ms']:>9.2f}{ratio:>7.2f}")
    if worst:
        print(f"\ncostliest under Wine: style {worst[0]} at {worst[1]:.2f} x its background-only frame")
    print("Counts are what a reader on Windows can judge; Wine's milliseconds predict nothing there.")

    if before is None:
        return
    name = sys.argv[4]
    print()
    print(f"Before ({name}) and after (this checkout), measured back to back, each style in its own process:")
    print(f"{'style':<6}{pad('name', name_width)}{'draws':>15}{'brushes':>15}{'allocs':>13}"
          f"{'ms':>19}{'x bg':>15}")
    totals = [0.0, 0.0, 0.0, 0.0, 0.0, 0.0]
    for style in sorted(current):
        if style not in before:
            continue
        a, b = current[style], before[style]
        brushes_a = a["solid_brushes"] + a["other_brushes"]
        brushes_b = b["solid_brushes"] + b["other_brushes"]
        totals[0] += b["draws"]
        totals[1] += a["draws"]
        totals[2] += brushes_b
        totals[3] += brushes_a
        totals[4] += b["allocations"]
        totals[5] += a["allocations"]
        print(f"{style:<6}{pad(a['name'], name_width)}"
              f"{number(b['draws']):>8}{number(a['draws']):>7}"
              f"{number(brushes_b):>8}{number(brushes_a):>7}"
              f"{number(b['allocations']):>7}{number(a['allocations']):>6}"
              f"{b['ms']:>10.2f}{a['ms']:>9.2f}"
              f"{b['ms'] / b['background_ms']:>8.2f}{a['ms'] / a['background_ms']:>7.2f}")
    t = [f"{v:.0f}" for v in totals]
    print(f"{'all':<6}{pad('(sum over the styles)', name_width)}{t[0]:>8}{t[1]:>7}{t[2]:>8}{t[3]:>7}{t[4]:>7}{t[5]:>6}")
    print("(each pair: before, after; brushes = solid + gradient)")


if __name__ == "__main__":
    main()
