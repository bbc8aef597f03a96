#!/usr/bin/env python3
"""Writes the table's SVG sources (board, tokens, dice, panels, buttons, popups) into this folder.

The SVG files are the sources the asset build renders; this script only saves drawing them by
hand. Run it after changing a colour or a shape: python3 assets/table/make_art.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

COLORS = {
    "blue": ("#1e88e5", "#0d47a1", "#90caf9"),
    "red": ("#e53935", "#b71c1c", "#ef9a9a"),
    "green": ("#43a047", "#1b5e20", "#a5d6a7"),
    "yellow": ("#fbc02d", "#c77800", "#fff59d"),
}
BROWN = "#5a2d0c"
FONT = 'font-family="DejaVu Sans" font-weight="bold"'


def save(name, w, h, body, defs=""):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}">\n')
    if defs:
        svg += f"<defs>{defs}</defs>\n"
    svg += body + "\n</svg>\n"
    with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg)


def star(cx, cy, r, fill, stroke="none", sw=0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{stroke}" '
            f'stroke-width="{sw}" stroke-linejoin="round"/>')


# ---------------------------------------------------------------- board
SQ, M = 64, 16  # one square, the margin; the board image is 31 board units = 992 px


def sq_xy(col, row):
    return M + col * SQ, M + (14 - row) * SQ


def rotate(col, row, k):
    dx, dy = col - 7, row - 7
    for _ in range(k):
        dx, dy = dy, -dx
    return dx + 7, dy + 7


def board():
    defs = ('<linearGradient id="wood" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#8d5524"/><stop offset="1" stop-color="#5d3412"/>'
            '</linearGradient>'
            '<radialGradient id="centre"><stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="1" stop-color="#fff3c4"/></radialGradient>')
    out = [f'<rect x="0" y="0" width="992" height="992" rx="34" fill="url(#wood)"/>',
           f'<rect x="10" y="10" width="972" height="972" rx="26" fill="#fffaf0"/>']
    quadrant = {0: (0, 0), 1: (0, 9), 2: (9, 9), 3: (9, 0)}
    names = ["blue", "red", "green", "yellow"]
    for k, (c0, r0) in quadrant.items():
        base, dark, light = COLORS[names[k]]
        x, y = sq_xy(c0, r0 + 5)
        out.append(f'<rect x="{x + 3}" y="{y + 3}" width="{6 * SQ - 6}" height="{6 * SQ - 6}" '
                   f'rx="22" fill="{base}" stroke="{dark}" stroke-width="5"/>')
    # Track squares: the three columns of each arm.
    cells = set()
    for c in range(15):
        for r in range(15):
            arm = (6 <= c <= 8) != (6 <= r <= 8)
            if arm:
                cells.add((c, r))
    for (c, r) in sorted(cells):
        x, y = sq_xy(c, r)
        out.append(f'<rect x="{x + 2}" y="{y + 2}" width="{SQ - 4}" height="{SQ - 4}" rx="9" '
                   f'fill="#ffffff" stroke="#d7c9b0" stroke-width="2"/>')
    for k in range(4):
        base, dark, light = COLORS[names[k]]
        # Home column and the start square in the colour.
        for i in range(1, 6):
            c, r = rotate(7, i, k)
            x, y = sq_xy(c, r)
            out.append(f'<rect x="{x + 2}" y="{y + 2}" width="{SQ - 4}" height="{SQ - 4}" '
                       f'rx="9" fill="{base}" stroke="{dark}" stroke-width="2"/>')
        c, r = rotate(6, 1, k)
        x, y = sq_xy(c, r)
        out.append(f'<rect x="{x + 2}" y="{y + 2}" width="{SQ - 4}" height="{SQ - 4}" rx="9" '
                   f'fill="{base}" stroke="{dark}" stroke-width="2"/>')
        out.append(star(x + SQ / 2, y + SQ / 2, 22, "#ffffff", dark, 2))
        # The safe star eight squares on.
        c, r = rotate(2, 6, k)
        x, y = sq_xy(c, r)
        out.append(star(x + SQ / 2, y + SQ / 2, 22, "#fff6d8", "#b8a27a", 3))
        # An arrow into the home column from its entry square.
        c, r = rotate(7, 0, k)
        x, y = sq_xy(c, r)
        cx, cy = x + SQ / 2, y + SQ / 2
        pts = [(0, 16), (-14, -2), (-6, -2), (-6, -16), (6, -16), (6, -2), (14, -2)]
        ang = [0, 90, 180, -90][k]
        a = math.radians(ang)
        ptxt = " ".join(f"{cx + px * math.cos(a) - (-py) * math.sin(a):.1f},"
                        f"{cy + px * math.sin(a) + (-py) * math.cos(a):.1f}" for px, py in pts)
        out.append(f'<polygon points="{ptxt}" fill="{base}" opacity="0.85"/>')
    # The centre: four triangles meeting in the middle, each at its colour's column.
    x0, y0 = sq_xy(6, 8)
    x1, y1 = x0 + 3 * SQ, y0 + 3 * SQ
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    tri = {"blue": [(x0, y1), (x1, y1)], "red": [(x0, y0), (x0, y1)],
           "green": [(x0, y0), (x1, y0)], "yellow": [(x1, y0), (x1, y1)]}
    out.append(f'<rect x="{x0}" y="{y0}" width="{3 * SQ}" height="{3 * SQ}" fill="url(#centre)"/>')
    for name, ((ax, ay), (bx, by)) in tri.items():
        base, dark, light = COLORS[name]
        out.append(f'<polygon points="{ax},{ay} {bx},{by} {mx},{my}" fill="{base}" '
                   f'stroke="{dark}" stroke-width="3" stroke-linejoin="round"/>')
    out.append(f'<circle cx="{mx}" cy="{my}" r="26" fill="#fffaf0" stroke="#d4a017" '
               f'stroke-width="4"/>')
    out.append(star(mx, my, 18, "#ffd54f", "#c99700", 2))
    save("table_board", 992, 992, "\n".join(out), defs)


def yards():
    # 9.6 board units = 307 px; the token spots sit 1.7 units (54 px) off the centre.
    for name, (base, dark, light) in COLORS.items():
        c = 153.5
        body = [f'<rect x="6" y="6" width="295" height="295" rx="40" fill="#fffdf7" '
                f'stroke="{dark}" stroke-width="6"/>']
        for dx in (-54.4, 54.4):
            for dy in (-54.4, 54.4):
                body.append(f'<circle cx="{c + dx}" cy="{c + dy}" r="36" fill="{light}" '
                            f'stroke="{base}" stroke-width="7"/>')
        body.append(f'<circle cx="{c}" cy="{c}" r="24" fill="{base}" opacity="0.25"/>')
        save(f"table_yard_{name}", 307, 307, "\n".join(body))


def tokens():
    for name, (base, dark, light) in COLORS.items():
        defs = (f'<radialGradient id="g" cx="0.35" cy="0.3" r="0.8">'
                f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{base}"/>'
                f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
        body = f'''
<ellipse cx="54" cy="106" rx="44" ry="17" fill="{dark}"/>
<ellipse cx="54" cy="101" rx="44" ry="17" fill="url(#g)" stroke="#ffffff" stroke-width="4"/>
<path d="M30 98 C 36 76, 40 66, 44 58 L 64 58 C 68 66, 72 76, 78 98 Z" fill="url(#g)"
 stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>
<circle cx="54" cy="40" r="30" fill="url(#g)" stroke="#ffffff" stroke-width="5"/>
<ellipse cx="44" cy="29" rx="10" ry="7" fill="#ffffff" opacity="0.7"/>'''
        save(f"Playing_{name.capitalize()}Token", 108, 134, body, defs)


PIPS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)],
        4: [(-1, -1), (1, -1), (-1, 1), (1, 1)], 5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
        6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}


def die(value, face, edge, pip, angle=0, blur=False):
    parts = [f'<g transform="rotate({angle} 60 60)">',
             f'<rect x="10" y="14" width="100" height="100" rx="22" fill="{edge}"/>',
             f'<rect x="10" y="8" width="100" height="100" rx="22" fill="{face}" '
             f'stroke="{edge}" stroke-width="3"/>',
             '<rect x="20" y="14" width="80" height="22" rx="11" fill="#ffffff" opacity="0.25"/>']
    for px, py in PIPS[value]:
        parts.append(f'<circle cx="{60 + px * 27}" cy="{58 + py * 27}" r="10" fill="{pip}"/>')
    parts.append("</g>")
    if blur:
        parts.insert(0, '<g opacity="0.35"><path d="M4 30 h22 M2 60 h18 M6 90 h20" '
                        'stroke="#ffffff" stroke-width="6" stroke-linecap="round"/></g>')
    return "\n".join(parts)


def dice():
    for name, (base, dark, light) in COLORS.items():
        for v in range(1, 7):
            save(f"{name}_dice_{v}", 120, 120, die(v, base, dark, "#ffffff"))
        arrow = (f'<g transform="translate(60 58)"><path d="M -24 6 A 25 25 0 1 1 6 24" fill="none" '
                 f'stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>'
                 f'<polygon points="-4,14 14,30 -10,36" fill="#ffffff"/></g>')
        body = (f'<rect x="10" y="14" width="100" height="100" rx="22" fill="{dark}"/>'
                f'<rect x="10" y="8" width="100" height="100" rx="22" fill="{base}" '
                f'stroke="{dark}" stroke-width="3"/>{arrow}')
        save(f"{name}_ReloadDice", 120, 120, body)
    frames = [(3, 15), (5, 62), (2, 118), (6, 170), (4, 222), (1, 275), (5, 330)]
    for i, (v, a) in enumerate(frames, start=1):
        save(f"dice{i}", 120, 120, die(v, "#ffffff", "#b0b7c3", "#37474f", a, blur=True))


def toggles():
    save("toggle_on", 170, 86, '''
<rect x="4" y="6" width="162" height="76" rx="38" fill="#2e7d32"/>
<rect x="4" y="2" width="162" height="76" rx="38" fill="#43c24b" stroke="#2e7d32" stroke-width="3"/>
<text x="54" y="52" font-family="DejaVu Sans" font-weight="bold" font-size="26" text-anchor="middle" fill="#ffffff">ON</text>
<circle cx="126" cy="40" r="30" fill="#ffffff" stroke="#cfd8dc" stroke-width="3"/>''')
    save("toggle_off", 170, 86, '''
<rect x="4" y="6" width="162" height="76" rx="38" fill="#78909c"/>
<rect x="4" y="2" width="162" height="76" rx="38" fill="#b0bec5" stroke="#78909c" stroke-width="3"/>
<text x="116" y="52" font-family="DejaVu Sans" font-weight="bold" font-size="26" text-anchor="middle" fill="#ffffff">OFF</text>
<circle cx="44" cy="40" r="30" fill="#ffffff" stroke="#cfd8dc" stroke-width="3"/>''')


def ribbon(name, title, top, bottom, crown):
    defs = (f'<linearGradient id="r" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
            f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')
    body = [f'<polygon points="20,150 110,110 110,250 20,210 60,180" fill="{bottom}"/>',
            f'<polygon points="740,150 650,110 650,250 740,210 700,180" fill="{bottom}"/>',
            f'<rect x="90" y="100" width="580" height="130" rx="26" fill="url(#r)" '
            f'stroke="#ffffff" stroke-width="6"/>',
            f'<text x="380" y="190" {FONT} font-size="68" text-anchor="middle" fill="#ffffff" '
            f'stroke="{bottom}" stroke-width="2">{title}</text>']
    if crown:
        body.append('<path d="M300 92 L320 20 L355 62 L380 8 L405 62 L440 20 L460 92 Z" '
                    'fill="#ffd54f" stroke="#c99700" stroke-width="6" stroke-linejoin="round"/>')
        for cx in (320, 380, 440):
            body.append(f'<circle cx="{cx}" cy="{20 if cx != 380 else 8}" r="9" fill="#e53935"/>')
        for sx, sy in ((150, 60), (610, 60), (80, 260), (690, 270)):
            body.append(star(sx, sy, 22, "#ffe082", "#c99700", 2))
    else:
        body.append('<circle cx="380" cy="52" r="40" fill="#cfd8dc" stroke="#78909c" '
                    'stroke-width="6"/><path d="M362 66 Q380 50 398 66" fill="none" '
                    'stroke="#546e7a" stroke-width="6" stroke-linecap="round"/>'
                    '<circle cx="366" cy="44" r="5" fill="#546e7a"/>'
                    '<circle cx="394" cy="44" r="5" fill="#546e7a"/>')
    save(name, 760, 300, "\n".join(body), defs)


def card(name, w, h, fill="#fff8e7", edge="#e0a030"):
    save(name, w, h, f'''
<rect x="6" y="14" width="{w - 12}" height="{h - 20}" rx="40" fill="#00000033"/>
<rect x="6" y="6" width="{w - 12}" height="{h - 20}" rx="40" fill="{fill}" stroke="{edge}" stroke-width="8"/>
<rect x="30" y="28" width="{w - 60}" height="18" rx="9" fill="#ffffff" opacity="0.6"/>''')


def button(name, top, bottom, w=320, h=120):
    defs = (f'<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
            f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')
    save(name, w, h, f'''
<rect x="4" y="12" width="{w - 8}" height="{h - 16}" rx="{(h - 16) / 2}" fill="{bottom}" opacity="0.8"/>
<rect x="4" y="4" width="{w - 8}" height="{h - 16}" rx="{(h - 16) / 2}" fill="url(#b)" stroke="#ffffff" stroke-width="4"/>
<rect x="24" y="14" width="{w - 48}" height="{(h - 16) / 3}" rx="{(h - 16) / 6}" fill="#ffffff" opacity="0.3"/>''',
         defs)


def icon(name, glyph, top="#ffb300", bottom="#e65100"):
    defs = (f'<radialGradient id="i" cx="0.4" cy="0.3" r="0.8"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></radialGradient>')
    save(name, 112, 112, f'''
<circle cx="56" cy="60" r="50" fill="#00000040"/>
<circle cx="56" cy="56" r="50" fill="url(#i)" stroke="#ffffff" stroke-width="5"/>
{glyph}''', defs)


def ui():
    # The table cloth behind everything.
    defs = ('<radialGradient id="bg" cx="0.5" cy="0.45" r="0.75"><stop offset="0" '
            'stop-color="#3b6fd1"/><stop offset="0.6" stop-color="#23408f"/><stop offset="1" '
            'stop-color="#141f52"/></radialGradient>')
    rays = []
    for i in range(24):
        a0, a1 = i * 15, i * 15 + 7
        p = lambda a, r: (540 + r * math.cos(math.radians(a)), 900 + r * math.sin(math.radians(a)))
        (x0, y0), (x1, y1) = p(a0, 1400), p(a1, 1400)
        rays.append(f'<polygon points="540,900 {x0:.0f},{y0:.0f} {x1:.0f},{y1:.0f}" '
                    f'fill="#ffffff" opacity="0.035"/>')
    dots = []
    for i in range(40):
        x, y = (i * 271) % 1080, (i * 617) % 1920
        dots.append(f'<circle cx="{x}" cy="{y}" r="{3 + i % 4}" fill="#ffffff" opacity="0.08"/>')
    save("table_bg", 1080, 1920, f'<rect width="1080" height="1920" fill="url(#bg)"/>' +
         "".join(rays) + "".join(dots), defs)

    for name, (base, dark, light) in COLORS.items():
        d = (f'<linearGradient id="p" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
             f'stop-color="{base}"/><stop offset="1" stop-color="{dark}"/></linearGradient>')
        save(f"table_panel_{name}", 520, 210, f'''
<rect x="4" y="12" width="512" height="194" rx="44" fill="#00000055"/>
<rect x="4" y="4" width="512" height="194" rx="44" fill="url(#p)" stroke="#ffffff" stroke-width="5"/>
<rect x="30" y="16" width="460" height="30" rx="15" fill="#ffffff" opacity="0.18"/>''', d)
        save(f"table_avatar_{name}", 156, 156, f'''
<circle cx="78" cy="78" r="74" fill="{light}" stroke="#ffffff" stroke-width="6"/>
<circle cx="78" cy="62" r="28" fill="{dark}"/>
<path d="M28 128 C 36 96, 120 96, 128 128 A 74 74 0 0 1 28 128 Z" fill="{dark}"/>''')
    # The slot shows a faint die while the seat's own die is hidden.
    faint = "".join(f'<circle cx="{85 + px * 22}" cy="{84 + py * 22}" r="8" fill="#eadcc0"/>'
                    for px, py in PIPS[5])
    save("table_dice_slot", 170, 170, f'''
<rect x="6" y="10" width="158" height="156" rx="36" fill="#00000040"/>
<rect x="6" y="6" width="158" height="156" rx="36" fill="#fff8e7" stroke="#ffffff" stroke-width="5"/>
<rect x="40" y="38" width="90" height="90" rx="20" fill="none" stroke="#eadcc0" stroke-width="5"/>
{faint}''')
    save("table_turn_glow", 230, 230, '''
<defs><radialGradient id="g"><stop offset="0.55" stop-color="#fff176" stop-opacity="0.9"/>
<stop offset="1" stop-color="#fff176" stop-opacity="0"/></radialGradient></defs>
<circle cx="115" cy="115" r="114" fill="url(#g)"/>''')
    save("table_timer_ring", 196, 196, '''
<circle cx="98" cy="98" r="88" fill="none" stroke="#ffffff" stroke-width="16"/>''')
    save("table_timer_face", 140, 140, '''
<circle cx="70" cy="70" r="68" fill="#0b1530" opacity="0.72"/>''')
    save("table_token_ring", 84, 84, '''
<circle cx="42" cy="42" r="36" fill="#fff59d" opacity="0.35"/>
<circle cx="42" cy="42" r="36" fill="none" stroke="#ffeb3b" stroke-width="6" stroke-dasharray="12 7"/>''')
    save("table_shadow", 90, 26, '<ellipse cx="45" cy="13" rx="43" ry="12" fill="#000000" '
         'opacity="0.35"/>')
    save("table_footprint", 42, 42, '''
<ellipse cx="15" cy="24" rx="7" ry="11" fill="#ffffff"/>
<ellipse cx="28" cy="17" rx="6" ry="9" fill="#ffffff"/>
<circle cx="10" cy="9" r="3" fill="#ffffff"/><circle cx="17" cy="7" r="3" fill="#ffffff"/>
<circle cx="33" cy="4" r="2.5" fill="#ffffff"/><circle cx="38" cy="8" r="2.5" fill="#ffffff"/>''')
    save("table_blast", 288, 288, "".join(
        star(144, 144, 140 - 30 * i, c, "none") for i, c in
        enumerate(["#ffd54f", "#ff8f00", "#fff8e1", "#ffffff"])))
    save("table_coin", 64, 64, '''
<circle cx="32" cy="35" r="28" fill="#b86e00"/>
<circle cx="32" cy="31" r="28" fill="#ffc300" stroke="#ffe066" stroke-width="3"/>
<circle cx="32" cy="31" r="19" fill="none" stroke="#e09b00" stroke-width="4"/>
<text x="32" y="41" font-family="DejaVu Sans" font-weight="bold" font-size="26" text-anchor="middle" fill="#a35f00">L</text>''')
    save("table_pill", 270, 96, '''
<rect x="3" y="9" width="264" height="84" rx="42" fill="#00000055"/>
<rect x="3" y="3" width="264" height="84" rx="42" fill="#10204f" stroke="#ffd54f" stroke-width="4"/>''')
    icon("table_icon_back", '<path d="M66 30 L40 56 L66 82" fill="none" stroke="#ffffff" '
         'stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>',
         "#ef5350", "#b71c1c")
    icon("table_icon_info", f'<text x="56" y="76" {FONT} font-size="60" text-anchor="middle" '
         'fill="#ffffff">i</text>', "#42a5f5", "#0d47a1")
    icon("table_icon_refresh", '<path d="M34 62 A 24 24 0 1 0 44 38" fill="none" '
         'stroke="#ffffff" stroke-width="10" stroke-linecap="round"/>'
         '<polygon points="30,24 54,36 32,52" fill="#ffffff"/>', "#66bb6a", "#1b5e20")
    icon("table_icon_target", '<circle cx="56" cy="56" r="30" fill="none" stroke="#ffffff" '
         'stroke-width="8"/><circle cx="56" cy="56" r="13" fill="#ffffff"/>', "#ef5350",
         "#b71c1c")
    icon("table_icon_list", "".join(
        f'<rect x="30" y="{34 + 16 * i}" width="52" height="9" rx="4" fill="#ffffff"/>'
        for i in range(3)))
    icon("table_icon_close", '<path d="M38 38 L74 74 M74 38 L38 74" stroke="#ffffff" '
         'stroke-width="12" stroke-linecap="round"/>', "#ef5350", "#b71c1c")
    powers = {"evenRoll": ("#8e24aa", "#4a148c", [2, 4, 6]),
              "oddRoll": ("#00897b", "#004d40", [1, 3, 5]),
              "highRoll": ("#f4511e", "#bf360c", [4, 5, 6]),
              "lowRoll": ("#3949ab", "#1a237e", [1, 2, 3])}
    for kind, (top, bottom, faces) in powers.items():
        d = (f'<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
             f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')
        mini = []
        for i, v in enumerate(faces):
            x = 186 + (i - 1) * 0
            y = 22 + i * 30
            mini.append(f'<rect x="{x}" y="{y}" width="28" height="28" rx="7" fill="#ffffff"/>')
            for px, py in PIPS[v]:
                mini.append(f'<circle cx="{x + 14 + px * 7}" cy="{y + 14 + py * 7}" r="2.6" '
                            f'fill="{bottom}"/>')
        save(f"table_power_{kind}", 236, 132, f'''
<rect x="4" y="12" width="228" height="116" rx="30" fill="#00000055"/>
<rect x="4" y="4" width="228" height="116" rx="30" fill="url(#b)" stroke="#ffffff" stroke-width="4"/>
{"".join(mini)}''', d)
    card("table_popup_card", 900, 900)
    card("table_result_card", 940, 1280, "#fff8e7", "#ffb300")
    card("table_code_frame", 600, 160, "#fffdf7", "#ff9800")
    card("table_number_cell", 130, 130, "#fffdf7", "#ffb300")
    button("table_button_green", "#66bb6a", "#2e7d32")
    button("table_button_red", "#ef5350", "#c62828")
    button("table_button_blue", "#42a5f5", "#1565c0", 600, 110)
    save("table_rank_row", 760, 100, '''
<rect x="4" y="8" width="752" height="88" rx="44" fill="#00000022"/>
<rect x="4" y="4" width="752" height="88" rx="44" fill="#ffe9b3" stroke="#ffb300" stroke-width="4"/>''')
    save("table_tooltip", 360, 90, '''
<rect x="4" y="4" width="352" height="70" rx="20" fill="#37474f" stroke="#ffffff" stroke-width="3"/>
<polygon points="160,72 200,72 180,88" fill="#37474f"/>''')
    confetti = []
    palette = ["#e53935", "#1e88e5", "#43a047", "#fbc02d", "#8e24aa", "#ff7043"]
    for i in range(90):
        x, y = (i * 113) % 1000, (i * 277) % 800
        a = (i * 37) % 180
        confetti.append(f'<rect x="{x}" y="{y}" width="18" height="8" rx="3" '
                        f'fill="{palette[i % 6]}" transform="rotate({a} {x + 9} {y + 4})"/>')
    save("table_confetti", 1000, 800, "".join(confetti))
    ribbon("Winner", "YOU WON!", "#ffca28", "#e65100", True)
    ribbon("Loser", "GAME OVER", "#78909c", "#37474f", False)


if __name__ == "__main__":
    board()
    yards()
    tokens()
    dice()
    toggles()
    ui()
