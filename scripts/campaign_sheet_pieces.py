"""The pieces of a course as the contact sheet shows them: a small icon for each object on
the course picture, and a short list of what the course holds under its name."""

# Icons, one string a row ('#' ink), drawn centred on the piece's anchor cell with a dark rim.
KEY = ['.##....', '#..#...', '#..####', '#..#.#.', '.##....']
DOOR = ['#######', '#.....#', '#.###.#', '#.#.#.#', '#.###.#', '#.....#', '#######']
GUN = ['...#...', '...#...', '.#####.', '##...##', '##...##', '.#####.']
MISSILE = ['...#...', '..###..', '..###..', '..###..', '.#####.', '#.#.#.#']
LASER = ['...#...', '...#...', '...#...', '.#####.', '#######', '.#####.']
MINE = ['#.#.#', '.###.', '#####', '.###.', '#.#.#']
CRUSHER = ['#######', '#.#.#.#', '#######', '#######', '#.#.#.#']
BLADE = ['#.....#', '.#...#.', '..#.#..', '...#...', '..#.#..', '.#...#.', '#.....#']
MAGNET = ['##...##', '##...##', '##...##', '##...##', '.#####.', '..###..']
ONEWAY = ['...#...', '..###..', '.#####.', '#######', '..###..', '..###..']
POWER = ['...#...', '..###..', '.#####.', '#######', '.#####.', '..###..', '...#...']
PLATFORM = ['#######', '#######', '#.....#']
FADING = ['#.#.#', '.....', '#...#', '.....', '#.#.#']

YELLOW, BLUE, GREEN, RAINBOW = (250, 210, 40), (70, 130, 255), (60, 205, 90), (255, 90, 225)

# Catalog name: (icon, colour, short name for the list under the title).
PIECES = {
    'yellow key': (KEY, YELLOW, 'KEY'), 'blue key': (KEY, BLUE, 'KEY'),
    'green key': (KEY, GREEN, 'KEY'), 'rainbow key': (KEY, RAINBOW, 'KEY'),
    'yellow door': (DOOR, YELLOW, 'DOOR'), 'blue door': (DOOR, BLUE, 'DOOR'),
    'green door': (DOOR, GREEN, 'DOOR'), 'rainbow door': (DOOR, RAINBOW, 'DOOR'),
    'bullet': (GUN, (235, 60, 50), 'GUN'), 'seeking bullet': (GUN, (255, 150, 0), 'GUN'),
    'missile': (MISSILE, (255, 100, 40), 'MSL'),
    'laser': (LASER, (225, 40, 225), 'LASER'), 'seeking laser': (LASER, (170, 70, 255), 'LASER'),
    'mine': (MINE, (210, 20, 20), 'MINE'),
    'thwomp': (CRUSHER, (130, 130, 145), 'CRUSH'), 'directed thwomp': (CRUSHER, (170, 150, 120), 'CRUSH'),
    'left blade': (BLADE, (215, 215, 225), 'BLADE'), 'right blade': (BLADE, (215, 215, 225), 'BLADE'),
    'pull magnet': (MAGNET, (50, 100, 235), 'MAG'), 'push magnet': (MAGNET, (235, 50, 50), 'MAG'),
    'oneway': (ONEWAY, (245, 245, 245), '1WAY'),
    'immunity': (POWER, (255, 215, 0), 'PWR'), 'flight': (POWER, (80, 230, 255), 'PWR'),
    'stasis power up': (POWER, (180, 90, 255), 'PWR'),
    'friendly bullet': (GUN, (40, 225, 130), 'ALLY'),
    'rail clamp': (PLATFORM, (170, 110, 50), 'PLAT'), 'left turning clamp': (PLATFORM, (170, 110, 50), 'PLAT'),
    'right turning clamp': (PLATFORM, (170, 110, 50), 'PLAT'),
    'ephemeral': (FADING, (200, 200, 200), 'FADE'),
}

# Ground worth naming, in the order the list gives it.
GROUNDS = [('ice', 'ICE'), ('oil', 'OIL'), ('electricity', 'ZAP'), ('bounce', 'BOUNCE'),
           ('boost', 'BOOST'), ('speed I', 'SPEED'), ('speed II', 'SPEED'), ('slow I', 'SLOW'),
           ('slow II', 'SLOW')]

RIM = (18, 18, 22)

# One icon of each look, for the legend under the sheet.
LEGEND = [('yellow key', 'KEY'), ('yellow door', 'DOOR'), ('bullet', 'GUN'), ('missile', 'MSL'),
          ('laser', 'LASER'), ('mine', 'MINE'), ('thwomp', 'CRUSH'), ('left blade', 'BLADE'),
          ('pull magnet', 'MAG PULL'), ('push magnet', 'MAG PUSH'), ('oneway', '1WAY'),
          ('immunity', 'PWR'), ('friendly bullet', 'ALLY'), ('rail clamp', 'PLAT')]


def pieces_of(course):
    """(name, x, y) of every object a course's JSON form holds outside the ground."""
    found = []
    for layer in ('aboveLayer', 'railLayer', 'railClamp'):
        cells = course.get(layer, {})
        for cell in cells.get('cells', []) if isinstance(cells, dict) else []:
            if cell['name'] in PIECES:
                found.append((cell['name'], cell['x'], cell['y']))
    return found


def summary(course):
    """The short lists under a course's name: '2 KEY 1 DOOR 4 MINE', then 'ICE OIL'."""
    counts = {}
    for name, _, _ in pieces_of(course):
        short = PIECES[name][2]
        counts[short] = counts.get(short, 0) + 1
    pieces = ' '.join('%d %s' % (n, short) for short, n in counts.items())
    grounds = set(cell['name'] for cell in course.get('groundLayer', {}).get('cells', []))
    names = []
    for name, short in GROUNDS:
        if name in grounds and short not in names:
            names.append(short)
    return pieces or 'NO PIECES', ' '.join(names)


def draw_icon(put, cx, cy, icon, colour, size=1):
    """Draws an icon centred on (cx, cy), `size` pixels a dot, inside a dark rim."""
    h, w = len(icon), len(icon[0])
    ox, oy = cx - (w * size) // 2, cy - (h * size) // 2

    def ink(x, y):
        return 0 <= y < h and 0 <= x < w and icon[y][x] == '#'

    for y in range(-1, h + 1):
        for x in range(-1, w + 1):
            on = ink(x, y)
            near = any(ink(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            if not on and not near:
                continue
            for py in range(size):
                for px in range(size):
                    put(ox + x * size + px, oy + y * size + py, colour if on else RIM)
