#!/usr/bin/env python3
"""Writes menu_icons.h: the program's icons as SVG texts in a 1024 x 1024 box.

Filled shapes use the non-zero rule, so an outline is an outer contour drawn
clockwise (screen coordinates, y down) with an inner contour drawn the other
way. Run: python3 resources/icons/make_icons.py > resources/icons/menu_icons.h
"""
import math


def n(v):
    v = round(v, 1)
    return str(int(v)) if v == int(v) else str(v)


def rounded_rect(x0, y0, x1, y1, r, cw=True):
    if cw:
        return (f"M{n(x0 + r)} {n(y0)}H{n(x1 - r)}a{n(r)} {n(r)} 0 0 1 {n(r)} {n(r)}"
                f"V{n(y1 - r)}a{n(r)} {n(r)} 0 0 1 {n(-r)} {n(r)}"
                f"H{n(x0 + r)}a{n(r)} {n(r)} 0 0 1 {n(-r)} {n(-r)}"
                f"V{n(y0 + r)}a{n(r)} {n(r)} 0 0 1 {n(r)} {n(-r)}z")
    return (f"M{n(x0 + r)} {n(y0)}a{n(r)} {n(r)} 0 0 0 {n(-r)} {n(r)}"
            f"V{n(y1 - r)}a{n(r)} {n(r)} 0 0 0 {n(r)} {n(r)}"
            f"H{n(x1 - r)}a{n(r)} {n(r)} 0 0 0 {n(r)} {n(-r)}"
            f"V{n(y0 + r)}a{n(r)} {n(r)} 0 0 0 {n(-r)} {n(-r)}z")


def arc_circle(cx, cy, r, cw=True):
    s = 1 if cw else 0
    return (f"M{n(cx - r)} {n(cy)}a{n(r)} {n(r)} 0 1 {s} {n(2 * r)} 0"
            f"a{n(r)} {n(r)} 0 1 {s} {n(-2 * r)} 0z")


def bezier_arc(cx, cy, r, a0, a1, relative_from=None):
    """Cubic segments along a circle from angle a0 to a1 (degrees, y down)."""
    out = []
    steps = max(1, math.ceil(abs(a1 - a0) / 90 - 1e-9))
    for i in range(steps):
        ta = math.radians(a0 + (a1 - a0) * i / steps)
        tb = math.radians(a0 + (a1 - a0) * (i + 1) / steps)
        k = 4 / 3 * math.tan((tb - ta) / 4)
        p0 = (cx + r * math.cos(ta), cy + r * math.sin(ta))
        p3 = (cx + r * math.cos(tb), cy + r * math.sin(tb))
        p1 = (p0[0] - k * r * math.sin(ta), p0[1] + k * r * math.cos(ta))
        p2 = (p3[0] + k * r * math.sin(tb), p3[1] - k * r * math.cos(tb))
        out.append(f"C{n(p1[0])} {n(p1[1])} {n(p2[0])} {n(p2[1])} {n(p3[0])} {n(p3[1])}")
    return "".join(out)


def polar(cx, cy, r, a):
    t = math.radians(a)
    return cx + r * math.cos(t), cy + r * math.sin(t)


def ring_segment(cx, cy, r_out, r_in, a0, a1):
    """A thick arc from a0 to a1 (clockwise for a1 > a0), closed."""
    x, y = polar(cx, cy, r_out, a0)
    xi, yi = polar(cx, cy, r_in, a1)
    return (f"M{n(x)} {n(y)}" + bezier_arc(cx, cy, r_out, a0, a1) +
            f"L{n(xi)} {n(yi)}" + bezier_arc(cx, cy, r_in, a1, a0) + "z")


def bezier_circle(cx, cy, r, cw=True):
    x, y = polar(cx, cy, r, 180)
    return f"M{n(x)} {n(y)}" + (bezier_arc(cx, cy, r, 180, 540) if cw else bezier_arc(cx, cy, r, 180, -180)) + "z"


def hexagon(cx, cy, r, corner, cw=True):
    """A pointy-top hexagon whose corners are cut by arcs of the given radius."""
    pts = [polar(cx, cy, r, -90 + 60 * i) for i in range(6)]
    if not cw:
        pts = pts[::-1]
    # distance from a corner to where its rounding starts (120 degree corners)
    d = corner * math.tan(math.radians(30))
    sweep = 1 if cw else 0
    out = []
    for i, (px, py) in enumerate(pts):
        prev = pts[i - 1]
        nxt = pts[(i + 1) % 6]
        ux, uy = (prev[0] - px, prev[1] - py)
        ul = math.hypot(ux, uy)
        vx, vy = (nxt[0] - px, nxt[1] - py)
        vl = math.hypot(vx, vy)
        a = (px + ux / ul * d, py + uy / ul * d)
        b = (px + vx / vl * d, py + vy / vl * d)
        out.append((f"M{n(a[0])} {n(a[1])}" if i == 0 else f"L{n(a[0])} {n(a[1])}") +
                   f"a{n(corner)} {n(corner)} 0 0 {sweep} {n(b[0] - a[0])} {n(b[1] - a[1])}")
    return "".join(out) + "z"


def svg(*paths):
    body = "".join(f'<path d="{p}"/>' for p in paths)
    return f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">{body}</svg>'


ICONS = {}

# A monitor: screen frame, stand and base; two bars on the screen.
ICONS["kMenuHeaderIconSvg"] = svg(
    "M96 160H928V736H96z M160 224V672H864V224z M448 736H576V848H448z M288 848H736V912H288z",
    "M256 352h320v64h-320z M256 480h512v64h-512z")

# A hexagon outline with rounded corners and a ring in its centre.
ICONS["kMenuSettingsIconSvg"] = svg(
    hexagon(512, 512, 448, 96) + hexagon(512, 512, 368, 64, cw=False) +
    arc_circle(512, 512, 150) + arc_circle(512, 512, 78, cw=False))

# A padlock: arched shackle; body with rounded corners and a keyhole slot.
ICONS["kMenuLockIconSvg"] = svg(
    "M288 464V384A224 224 0 0 1 736 384V464H664V384A152 152 0 0 0 360 384V464z",
    rounded_rect(176, 448, 848, 944, 72) + "M480 592V800H544V592z")

# Three rounded-square outlines and a disc, two by two, the disc top right.
ICONS["kMenuToolsIconSvg"] = svg(
    "".join(rounded_rect(x, y, x + 352, y + 352, 72) + rounded_rect(x + 64, y + 64, x + 288, y + 288, 24, cw=False)
            for x, y in ((96, 96), (96, 576), (576, 576))),
    arc_circle(752, 272, 176))

# A question mark inside a speech bubble whose tail points down at the centre.
ICONS["kMenuHelpIconSvg"] = svg(
    rounded_rect(64, 96, 960, 768, 96).replace("H160a96", "H576L512 896L448 768H160a96") +
    rounded_rect(128, 160, 896, 704, 48, cw=False),
    ring_segment(512, 352, 144, 80, 180, 450) + "M480 464H544V560H480z" + bezier_circle(512, 620, 40))

# A speech bubble with its tail at the bottom left, and two lines of text.
ICONS["kMenuFeedbackIconSvg"] = svg(
    "M96 128H928V736H416L224 896V736H96z M160 192V672H864V192z"
    " M272 336h480v64h-480z M272 496h320v64h-320z")

# A ring open at the lower right, a bar and a dot: a letter i in a circle.
ICONS["kMenuAboutIconSvg"] = svg(
    ring_segment(512, 512, 432, 360, 70, 380),
    rounded_rect(476, 440, 548, 760, 36),
    bezier_circle(512, 320, 48))

# A door frame open on the right, and an arrow pointing out to the right.
ICONS["kMenuExitIconSvg"] = svg(
    "M192 96H640V336H568V168H264V856H568V688H640V928H192z"
    " M400 472H736V552H400z M720 336L960 512L720 688z")

# An open box with its lid raised and a tag hanging from it.
ICONS["kDefaultToolIconSvg"] = svg(
    "M160 416H864V896H160z M224 480V832H800V480z"
    " M112 224L880 160L896 336L128 400z"
    " M384 560h256v64h-256z")

print("// The program's icons: SVG texts in a 1024 x 1024 view box, drawn with the")
print("// non-zero fill rule and fitted to their bounds. Generated by make_icons.py.")
print("#pragma once")
for name, text in ICONS.items():
    print()
    print(f"inline constexpr char {name}[] =")
    print(f'    R"svg({text})svg";')
