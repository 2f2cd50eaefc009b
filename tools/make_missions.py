#!/usr/bin/env python3
"""Writes the city layouts (data/cities/<scene>.json) and the 20 level files (data/levels/level_NN.json).

Run from the project root after changing this script; the JSON files are what the game reads. Each city
is a street grid whose blocks hold seeded buildings; each level picks a roof to shoot from and places its
people, vehicles and police around a spot it overlooks. The script checks what a player needs: every
target's first point is 30 to 120 m from the firing point (farther in later levels), inside the look
limits, and in plain sight.
"""
import json
import math
import random
import re

EYE = 1.6           # camera height above the firing point
MAX_DOWN = 42.0     # the look control turns down at most 45 degrees
YAW_MIN, YAW_MAX = -95.0, 75.0   # the look control's horizontal limits (-100..80) with a margin
PALETTE = [
    [0.74, 0.69, 0.6], [0.62, 0.36, 0.29], [0.8, 0.78, 0.72], [0.55, 0.6, 0.66], [0.69, 0.58, 0.44],
    [0.47, 0.5, 0.53], [0.85, 0.82, 0.74], [0.58, 0.44, 0.38], [0.66, 0.7, 0.74], [0.77, 0.66, 0.52],
]


def r2(v):
    return round(v, 2)


class City:
    def __init__(self, scene, ground, origin, block, blocks, width, pavement, plazas, seed, heights, towers=(), lows=None):
        self.scene = scene
        self.ground = ground
        self.origin = origin
        self.block = block
        self.cols, self.rows = blocks
        self.W = width
        self.P = pavement
        self.plazas = [tuple(p) for p in plazas]
        self.seed = seed
        self.heights = heights
        self.overrides = {}  # (c, r) -> (pattern, {lot: height})
        self.towers = set(tuple(t) for t in towers)
        self.lows = dict(lows or {})  # (c, r) -> the tallest building the block may have (keeps a view open)
        self.buildings = None

    # --- grid
    def block_rect(self, c, r):
        x = self.origin[0] + self.W + c * (self.block[0] + self.W)
        z = self.origin[1] + self.W + r * (self.block[1] + self.W)
        return (x, z, x + self.block[0], z + self.block[1])

    def inner(self, c, r):
        x0, z0, x1, z1 = self.block_rect(c, r)
        return (x0 + self.P, z0 + self.P, x1 - self.P, z1 - self.P)

    def sx(self, k):  # centre of the street along z number k
        return self.origin[0] + self.W / 2 + k * (self.block[0] + self.W)

    def sz(self, k):
        return self.origin[1] + self.W / 2 + k * (self.block[1] + self.W)

    def pave(self, c, r, corner):
        """The middle of the pavement at a block corner: 'SW', 'SE', 'NW', 'NE' (N is +z, E is +x)."""
        x0, z0, x1, z1 = self.block_rect(c, r)
        h = self.P / 2
        x = x1 - h if 'E' in corner else x0 + h
        z = z1 - h if 'N' in corner else z0 + h
        return [r2(x), r2(z)]

    def pave_mid(self, c, r, side, t=0.5):
        """A point on the pavement of a block side ('S', 'N', 'W', 'E'); t runs west to east or south to north."""
        x0, z0, x1, z1 = self.block_rect(c, r)
        h = self.P / 2
        if side in 'SN':
            return [r2(x0 + h + (x1 - x0 - 2 * h) * t), r2(z0 + h if side == 'S' else z1 - h)]
        return [r2(x0 + h if side == 'W' else x1 - h), r2(z0 + h + (z1 - z0 - 2 * h) * t)]

    def plaza_pt(self, c, r, u, v):
        x0, z0, x1, z1 = self.block_rect(c, r)
        return [r2(x0 + (x1 - x0) * u), r2(z0 + (z1 - z0) * v)]

    def crossing(self, i, j):
        return [r2(self.sx(i)), r2(self.sz(j))]

    # --- buildings
    def need(self, c, r, pattern, lot, height):
        """A level stands on this building: fix the block's pattern and the lot's height."""
        assert (c, r) not in self.plazas, (self.scene, c, r)
        pat, lots = self.overrides.get((c, r), (pattern, {}))
        assert pat == pattern, ("pattern clash", self.scene, c, r)
        assert lots.get(lot, height) == height, ("height clash", self.scene, c, r, lot)
        lots[lot] = height
        self.overrides[(c, r)] = (pattern, lots)

    def lots(self, c, r, pattern):
        x0, z0, x1, z1 = self.inner(c, r)
        g = 0.5
        if pattern == 'tower':
            return {'C': (x0 + 3, z0 + 3, x1 - 3, z1 - 3)}
        xm, zm = (x0 + x1) / 2, (z0 + z1) / 2
        if pattern == '2x2':
            return {'SW': (x0 + g, z0 + g, xm - g, zm - g), 'SE': (xm + g, z0 + g, x1 - g, zm - g),
                    'NW': (x0 + g, zm + g, xm - g, z1 - g), 'NE': (xm + g, zm + g, x1 - g, z1 - g)}
        if pattern == '2x1':  # two buildings side by side along x
            return {'W': (x0 + g, z0 + g, xm - g, z1 - g), 'E': (xm + g, z0 + g, x1 - g, z1 - g)}
        if pattern == '1x2':
            return {'S': (x0 + g, z0 + g, x1 - g, zm - g), 'N': (x0 + g, zm + g, x1 - g, z1 - g)}
        raise ValueError(pattern)

    def build(self):
        rnd = random.Random(self.seed)
        out = []
        for c in range(self.cols):
            for r in range(self.rows):
                # Draw the same numbers for every block so that fixing one block leaves the others alone.
                pick = rnd.random()
                draws = [rnd.random() for _ in range(4)]
                colours = [rnd.randrange(len(PALETTE)) for _ in range(4)]
                if (c, r) in self.plazas:
                    continue
                if (c, r) in self.overrides:
                    pattern, fixed = self.overrides[(c, r)]
                else:
                    pattern = 'tower' if (c, r) in self.towers else '2x2' if pick < 0.5 else '2x1' if pick < 0.75 else '1x2'
                    fixed = {}
                lo, hi = self.heights
                for k, (name, (a, b, cc, d)) in enumerate(sorted(self.lots(c, r, pattern).items())):
                    if name in fixed:
                        h = fixed[name]
                    elif pattern == 'tower':
                        h = 3 * round((hi + 12 + 18 * draws[k]) / 3)
                    else:
                        h = 3 * round((lo + (hi - lo) * draws[k]) / 3)
                    if name not in fixed and (c, r) in self.lows:
                        h = min(h, self.lows[(c, r)])
                    out.append({
                        "name": "B%d%d_%s" % (c, r, name),
                        "at": [r2((a + cc) / 2), r2((b + d) / 2)],
                        "size": [r2(cc - a), h, r2(d - b)],
                        "color": PALETTE[colours[k]],
                    })
        self.buildings = out
        return out

    def building(self, c, r, lot):
        name = "B%d%d_%s" % (c, r, lot)
        return next(b for b in self.buildings if b["name"] == name)

    # --- props
    def props(self):
        rnd = random.Random(self.seed * 7 + 1)
        out = []
        # Street lamps along the kerb of every block, one per side.
        for c in range(self.cols):
            for r in range(self.rows):
                x0, z0, x1, z1 = self.block_rect(c, r)
                k = 0.4
                for (x, z, yaw) in [((x0 + x1) / 2, z0 + k, 180), ((x0 + x1) / 2, z1 - k, 0),
                                    (x0 + k, (z0 + z1) / 2, 270), (x1 - k, (z0 + z1) / 2, 90)]:
                    out.append({"kind": "lamp", "at": [r2(x), r2(z)], "yaw": yaw})
        # Plazas: a ring of trees, benches facing the middle, a few crates by one edge.
        for (c, r) in self.plazas:
            x0, z0, x1, z1 = self.block_rect(c, r)
            for (u, v) in [(0.15, 0.15), (0.85, 0.15), (0.15, 0.85), (0.85, 0.85), (0.5, 0.12), (0.5, 0.88)]:
                out.append({"kind": "tree", "at": [r2(x0 + (x1 - x0) * u), r2(z0 + (z1 - z0) * v)],
                            "height": r2(4.5 + rnd.random() * 2)})
            # Benches and crates keep to the edges, out of the walkers' way.
            for (u, v, yaw) in [(0.04, 0.35, 90), (0.96, 0.35, -90), (0.04, 0.65, 90), (0.96, 0.65, -90)]:
                out.append({"kind": "bench", "at": [r2(x0 + (x1 - x0) * u), r2(z0 + (z1 - z0) * v)], "yaw": yaw})
            for u in (0.47, 0.5):
                out.append({"kind": "crate", "at": [r2(x0 + (x1 - x0) * u), r2(z0 + 1.2)], "height": 1.0})
        return out

    def solids(self):
        return [(b["at"][0] - b["size"][0] / 2, 0.0, b["at"][1] - b["size"][2] / 2,
                 b["at"][0] + b["size"][0] / 2, b["size"][1], b["at"][1] + b["size"][2] / 2) for b in self.buildings]

    def layout(self, default_fp):
        self.build()
        return {
            "scene": self.scene,
            "ground": {"size": list(self.ground), "color": [0.34, 0.4, 0.3]},
            "streets": {"origin": list(self.origin), "blockSize": list(self.block), "blocks": [self.cols, self.rows],
                        "width": self.W, "pavementWidth": self.P, "pavementHeight": 0.15},
            "plazas": [list(p) for p in self.plazas],
            "buildings": self.buildings,
            "props": self.props(),
            "defaultFiringPoint": default_fp,
        }


# ---------------------------------------------------------------- geometry checks

def segment_hits_box(p, q, box):
    x0, y0, z0, x1, y1, z1 = box
    t0, t1 = 0.0, 1.0
    for a, b, lo, hi in ((p[0], q[0], x0, x1), (p[1], q[1], y0, y1), (p[2], q[2], z0, z1)):
        d = b - a
        if abs(d) < 1e-9:
            if a < lo or a > hi:
                return False
            continue
        ta, tb = (lo - a) / d, (hi - a) / d
        if ta > tb:
            ta, tb = tb, ta
        t0, t1 = max(t0, ta), min(t1, tb)
        if t0 > t1:
            return False
    return True


def visible(city, eye, target):
    return not any(segment_hits_box(eye, target, b) for b in city.solids())


def look_angles(fp, point):
    dx, dz = point[0] - fp["position"][0], point[-1] - fp["position"][2]
    y = point[1] if len(point) == 3 else 0.0
    dy = y + 1.5 - (fp["position"][1] + EYE)
    yaw = math.degrees(math.atan2(dx, dz))
    rel = (yaw - fp["yaw"] + 540) % 360 - 180
    down = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return rel, down


def dist(fp, point):
    y = point[1] if len(point) == 3 else 0.15
    p = fp["position"]
    return math.sqrt((point[0] - p[0]) ** 2 + (y - p[1]) ** 2 + (point[-1] - p[2]) ** 2)


def firing_point(city, c, r, pattern, lot, height, corner, look_at):
    """A firing point 1 m inside the given roof corner of a building, facing `look_at`."""
    city.need(c, r, pattern, lot, height)
    city.build()
    b = city.building(c, r, lot)
    x0, x1 = b["at"][0] - b["size"][0] / 2 + 1.0, b["at"][0] + b["size"][0] / 2 - 1.0
    z0, z1 = b["at"][1] - b["size"][2] / 2 + 1.0, b["at"][1] + b["size"][2] / 2 - 1.0
    x = {'E': x1, 'W': x0}.get(corner[-1], (x0 + x1) / 2) if corner[-1] in 'EW' else (x0 + x1) / 2
    z = {'N': z1, 'S': z0}.get(corner[0], (z0 + z1) / 2) if corner[0] in 'NS' else (z0 + z1) / 2
    dx, dz = look_at[0] - x, look_at[1] - z
    yaw = math.degrees(math.atan2(dx, dz))
    down = math.degrees(math.atan2(height + EYE - 1.2, math.hypot(dx, dz)))
    return {"position": [r2(x), height, r2(z)], "pitch": r2(min(down, 30.0)), "yaw": r2(yaw)}


# ---------------------------------------------------------------- people and vehicles

def pt(at, state="Walk", idle=None, suitcase=False):
    p = {"at": at, "state": state}
    if idle is not None:
        p["idle"] = idle
    if suitcase:
        p["suitcase"] = True
    return p


def person(name, target, route, loop=False, escapes=False, shoots=False, alert=False, delay=0, wear=()):
    # A person waits where it stands: after the first point, a waiting point names no place, and
    # one written with a place must be where the person already is.
    here = route[0]["at"]
    for k, rp in enumerate(route):
        if rp["state"] in ("Walk", "Run"):
            here = rp["at"]
        elif k > 0 and "at" in rp:
            assert rp["at"] == here, (name, "waits at point", k, "away from where it stands", rp["at"], here)
            del rp["at"]
    p = {"name": name, "target": target}
    if loop:
        p["loop"] = True
    if escapes:
        p["escapes"] = True
    if shoots:
        p["shootsBack"] = True
    if alert:
        p["failsOnAlert"] = True
    if delay:
        p["delay"] = delay
    if wear:
        p["wearables"] = list(wear)
    p["route"] = route
    return p


def walker(name, pts, idle_every=0, state="Walk"):
    """A civilian walking back and forth through the points, pausing at every `idle_every`-th one."""
    route = [pt(pts[0], "Idle", 2) if idle_every else pt(pts[0], state)]
    for i, a in enumerate(pts[1:], start=1):
        route.append(pt(a, state))
        if idle_every and i % idle_every == 0:
            route.append(pt(a, "Idle", 2 + (i % 3)))
    return person(name, False, route, loop=True)


def lane(city, a, b, side=1.0):
    """Two points in the right-hand lane of the straight street from a to b."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dz)
    ox, oz = dz / n * city.W / 4 * side, -dx / n * city.W / 4 * side
    return [[r2(a[0] + ox), r2(a[1] + oz)], [r2(b[0] + ox), r2(b[1] + oz)]]


def block_loop(city, i0, j0, i1, j1):
    """A drive around the streets framing blocks i0..i1-1 by j0..j1-1, clockwise, in the right-hand lane."""
    q = city.W / 4
    x0, x1 = city.sx(i0) + q, city.sx(i1) - q
    z0, z1 = city.sz(j0) + q, city.sz(j1) - q
    return [[r2(x0), r2(z0)], [r2(x0), r2(z1)], [r2(x1), r2(z1)], [r2(x1), r2(z0)]]


def vehicle(name, route, target=False, police=False, loop=False, delay=0):
    v = {"name": name, "target": target}
    if police:
        v["police"] = True
    if loop:
        v["loop"] = True
    if delay:
        v["delay"] = delay
    v["route"] = route
    return v


def officer(name, at, yaw, stand=True):
    return {"name": name, "at": at, "yaw": yaw, "stand": stand}


BULLET = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220] + [250] * 19


def req_fire_rate(level):
    """The weakest rifle whose head shot kills a target of this level at once."""
    health = level * 5 + 10
    return next(v for v in BULLET if v * 1.5 >= health)


def level(n, scene, index, title, description, task, fp, people=(), vehicles=(), police=(), total=None, head=False):
    targets = sum(1 for p in people if p["target"]) + sum(1 for v in vehicles if v["target"])
    d = {
        "level": n, "scene": scene, "contentIndex": index,
        "title": title, "description": description, "reqFireRate": req_fire_rate(n),
        "task": task,
        "iTotalTarget": total if total is not None else targets,
        "isOnlyHeadSot": head,
        "firingPoint": fp,
        "people": list(people),
    }
    if vehicles:
        d["vehicles"] = list(vehicles)
    if police:
        d["police"] = list(police)
    return d


# ---------------------------------------------------------------- the cities

C1 = City("City01_Baking", (440, 440), (-156, -156), (48, 48), (5, 5), 12, 3, [(2, 2), (0, 3), (3, 1)],
          seed=11, heights=(9, 33), towers=[(4, 4), (1, 4)], lows={(3, 3): 9, (3, 2): 9})
C2 = City("City02_Final", (520, 340), (-203, -113), (56, 44), (6, 4), 10, 3, [(2, 1), (4, 2)],
          seed=23, heights=(12, 36), towers=[(0, 0), (5, 3)])
C3 = City("City01_Baking 1", (440, 440), (-156, -156), (48, 48), (5, 5), 12, 3, [(1, 1), (3, 3), (2, 0)],
          seed=37, heights=(9, 30), towers=[(0, 0), (4, 2)])
C4 = City("City04_Final", (420, 420), (-155, -155), (60, 60), (4, 4), 14, 4, [(1, 2)],
          seed=41, heights=(12, 42), towers=[(3, 3)])


def city1_levels():
    c = C1
    P = c.plaza_pt
    out = []

    # Level 1: one man waiting in the central plaza, close by.
    fp = firing_point(c, 1, 1, '2x2', 'NE', 18, 'NE', P(2, 2, 0.2, 0.25))
    out.append(level(1, c.scene, 0, "The Informant", "A man who sells secrets waits in the plaza. He will not move.",
                     "Kill the informant waiting in the plaza.", fp,
                     people=[person("Informant", True, [pt(P(2, 2, 0.2, 0.25), "Idle", "hold")], wear=["Phone"]),
                             walker("Walker_1", [P(2, 2, 0.1, 0.5), P(2, 2, 0.5, 0.5), P(2, 2, 0.5, 0.1)]),
                             walker("Walker_2", [c.pave_mid(2, 1, 'N', 0.2), c.pave_mid(2, 1, 'N', 0.8)])]))

    # Level 5: a courier who runs for the edge of town after a short wait.
    start = c.pave_mid(2, 1, 'N', 0.5)
    fp = firing_point(c, 1, 2, '2x2', 'SE', 21, 'SE', start)
    out.append(level(5, c.scene, 1, "The Courier", "A courier carries stolen plans. Once he runs, he is gone.",
                     "Stop the courier before he escapes down the street.", fp,
                     people=[person("Courier", True, [pt(start, "Idle", 4), pt(c.pave(2, 1, 'NW'), "Run"),
                                                      pt(c.pave(2, 1, 'SW'), "Run"),
                                                      pt(c.pave(2, 0, 'SW'), "Run"), pt([c.sx(2), c.sz(0)], "Run")],
                                    escapes=True, delay=3, wear=["Bag"]),
                             walker("Shopper_1", [P(2, 2, 0.15, 0.3), P(2, 2, 0.4, 0.3), P(2, 2, 0.4, 0.6)], 2),
                             walker("Shopper_2", [c.pave_mid(1, 1, 'E', 0.8), c.pave_mid(1, 1, 'E', 0.2)]),
                             walker("Shopper_3", [P(2, 2, 0.3, 0.15), P(2, 2, 0.7, 0.15)])]))

    # Level 9: a careful man in a crowd; any hit that does not kill warns him.
    fp = firing_point(c, 4, 2, '2x2', 'SW', 27, 'SW', P(3, 1, 0.35, 0.55))
    crowd = [walker("Crowd_%d" % (i + 1), [P(3, 1, 0.2 + 0.12 * i, 0.3), P(3, 1, 0.2 + 0.12 * i, 0.8)], 2)
             for i in range(5)]
    out.append(level(9, c.scene, 2, "Quiet Money", "A banker meets his contact in the east square. Hit him once, hit him well.",
                     "Kill the banker in one shot. If he is alerted, the mission fails.", fp,
                     people=[person("Banker", True, [pt(P(3, 1, 0.35, 0.55), "Idle", 6, suitcase=True),
                                                     pt(P(3, 1, 0.6, 0.55), "Walk"), pt(P(3, 1, 0.6, 0.55), "Idle", "hold")],
                                    alert=True, wear=["Suitcase"])] + crowd))

    # Level 11: a meeting of three in the north-west square, watched by a policeman.
    fp = firing_point(c, 1, 2, '2x2', 'NW', 24, 'N', P(0, 3, 0.6, 0.4))
    out.append(level(11, c.scene, 3, "The Meeting", "Three gang leaders meet in the old square. Take them all.",
                     "Kill the three gang leaders. Do not shoot the police officer.", fp,
                     people=[person("Leader_1", True, [pt(P(0, 3, 0.55, 0.35), "Idle", "hold")], wear=["Hat"]),
                             person("Leader_2", True, [pt(P(0, 3, 0.62, 0.38), "Idle", 8), pt(P(0, 3, 0.75, 0.6), "Walk"),
                                                       pt(P(0, 3, 0.62, 0.38), "Walk")], loop=True),
                             person("Leader_3", True, [pt(P(0, 3, 0.5, 0.45), "Idle", 5), pt(P(0, 3, 0.3, 0.6), "Walk")],
                                    loop=True, shoots=True, wear=["Gun"]),
                             walker("Walker_1", [P(0, 3, 0.2, 0.2), P(0, 3, 0.8, 0.2), P(0, 3, 0.8, 0.8)], 3),
                             walker("Walker_2", [c.pave_mid(1, 3, 'W', 0.2), c.pave_mid(1, 3, 'W', 0.8)]),
                             walker("Walker_3", [P(0, 3, 0.3, 0.8), P(0, 3, 0.7, 0.8)], 2)],
                     police=[officer("Officer", P(0, 3, 0.9, 0.3), -90)]))

    # Level 14: a runner who escapes after a delay and a lookout who must not be warned; a crowd.
    fp = firing_point(c, 4, 1, '2x2', 'NW', 36, 'NW', P(2, 2, 0.8, 0.25))
    crowd = [walker("Crowd_%d" % (i + 1), [P(2, 2, 0.55 + 0.07 * i, 0.1), P(2, 2, 0.55 + 0.07 * i, 0.45)], 2)
             for i in range(6)]
    out.append(level(14, c.scene, 4, "Rush Hour", "A smuggler will bolt when his van is late; his lookout watches the crowd.",
                     "Kill the smuggler before he runs off, and his lookout without alerting him.", fp,
                     people=[person("Smuggler", True, [pt(P(2, 2, 0.8, 0.25), "Idle", 12), pt(P(2, 2, 0.97, 0.25), "Run"),
                                                       pt(c.crossing(3, 2), "Run"), pt(c.crossing(3, 1), "Run"),
                                                       pt(c.crossing(3, 0), "Run")], escapes=True, wear=["Bag"]),
                             person("Lookout", True, [pt(P(2, 2, 0.7, 0.35), "Idle", "hold")], alert=True,
                                    wear=["Headphone"])] + crowd + [
                             walker("Walker_7", [P(3, 1, 0.2, 0.8), P(3, 1, 0.8, 0.8)]),
                             walker("Walker_8", [P(3, 1, 0.5, 0.2), P(3, 1, 0.5, 0.9)], 2)]))

    # Level 17: head shots only; one target walks, one runs for it; a police car on patrol.
    fp = firing_point(c, 4, 4, 'tower', 'C', 45, 'SW', c.crossing(3, 3))
    out.append(level(17, c.scene, 5, "Clean Work", "Two hitmen cross the east side. Only clean head shots will do.",
                     "Kill both hitmen with head shots only.", fp,
                     people=[person("Hitman_1", True, [pt(c.pave(3, 2, 'NW'), "Idle", 5), pt(c.pave(3, 2, 'SW'), "Walk"),
                                                       pt(c.pave(3, 2, 'SE'), "Walk")], loop=True, wear=["Gun"]),
                             person("Hitman_2", True, [pt(c.pave(2, 3, 'SE'), "Idle", 10), pt(c.pave(2, 3, 'SW'), "Run"),
                                                       pt(c.pave(1, 3, 'SE'), "Run"), pt([c.sx(1), c.sz(3)], "Run"),
                                                       pt([c.sx(1), c.sz(5)], "Run")], escapes=True, delay=4),
                             walker("Walker_1", [c.pave(3, 3, 'SW'), c.pave(3, 3, 'SE')], 2),
                             walker("Walker_2", [c.pave(2, 2, 'NE'), c.pave(2, 2, 'SE')])],
                     vehicles=[vehicle("Patrol", block_loop(c, 2, 2, 4, 4), police=True, loop=True)],
                     head=True))

    # Level 19: three escaping targets on staggered delays, a big crowd, head shots only.
    fp = firing_point(c, 1, 4, 'tower', 'C', 42, 'SE', P(2, 2, 0.4, 0.6))
    crowd = [walker("Crowd_%d" % (i + 1), [P(2, 2, 0.15 + 0.07 * i, 0.2), P(2, 2, 0.15 + 0.07 * i, 0.75)], 2)
             for i in range(10)]
    runners = []
    for i, (u, d) in enumerate([(0.25, 0), (0.4, 6), (0.55, 12)]):
        runners.append(person("Runner_%d" % (i + 1), True,
                              [pt(P(2, 2, u, 0.7), "Idle", 8), pt(c.pave_mid(2, 2, 'S', u), "Run"),
                               pt(c.pave_mid(2, 1, 'N', u), "Run"), pt(c.pave_mid(2, 1, 'S', u), "Run"),
                               pt(c.pave_mid(2, 0, 'N', u), "Run"), pt(c.pave_mid(2, 0, 'S', u), "Run")],
                              escapes=True, delay=d, wear=["Bag"] if i == 1 else ["Hat"]))
    out.append(level(19, c.scene, 6, "Scatter", "Three couriers leave the square one after another. Head shots only, no escapes.",
                     "Kill the three couriers with head shots before they leave the square.", fp,
                     people=runners + crowd, head=True))
    return out


def city2_levels():
    c = C2
    P = c.plaza_pt
    out = []

    # Level 2: a man walking round the west square.
    fp = firing_point(c, 1, 1, '2x2', 'NE', 15, 'E', P(2, 1, 0.25, 0.5))
    out.append(level(2, c.scene, 0, "Morning Walk", "A dealer takes the same walk round the west square every morning.",
                     "Kill the dealer walking round the square.", fp,
                     people=[person("Dealer", True, [pt(P(2, 1, 0.2, 0.3), "Walk"), pt(P(2, 1, 0.2, 0.75), "Walk"),
                                                     pt(P(2, 1, 0.45, 0.75), "Walk"), pt(P(2, 1, 0.45, 0.75), "Idle", 4),
                                                     pt(P(2, 1, 0.45, 0.3), "Walk")],
                                    loop=True),
                             walker("Walker_1", [P(2, 1, 0.7, 0.2), P(2, 1, 0.7, 0.8)], 2),
                             walker("Walker_2", [c.pave_mid(2, 2, 'S', 0.2), c.pave_mid(2, 2, 'S', 0.8)]),
                             walker("Walker_3", [P(2, 1, 0.5, 0.15), P(2, 1, 0.9, 0.15)])]))

    # Level 4: two targets talking in the east square among a crowd.
    fp = firing_point(c, 3, 2, '2x2', 'NE', 18, 'E', P(4, 2, 0.35, 0.5))
    crowd = [walker("Crowd_%d" % (i + 1), [P(4, 2, 0.2 + 0.15 * i, 0.2), P(4, 2, 0.2 + 0.15 * i, 0.85)], 2)
             for i in range(5)]
    out.append(level(4, c.scene, 1, "Two of a Kind", "Two brothers run the protection racket on the east side.",
                     "Kill both brothers talking in the square.", fp,
                     people=[person("Brother_1", True, [pt(P(4, 2, 0.35, 0.45), "Idle", "hold")]),
                             person("Brother_2", True, [pt(P(4, 2, 0.38, 0.55), "Idle", 6), pt(P(4, 2, 0.6, 0.55), "Walk"),
                                                        pt(P(4, 2, 0.38, 0.55), "Walk")], loop=True, wear=["Phone"])] + crowd))

    # Level 7: head shots only, a target pacing the west square.
    fp = firing_point(c, 3, 2, '2x2', 'SW', 24, 'SW', P(2, 1, 0.5, 0.5))
    out.append(level(7, c.scene, 2, "Surgeon", "A careful killer paces the west square. Only a head shot is clean enough.",
                     "Kill the killer with a head shot.", fp,
                     people=[person("Killer", True, [pt(P(2, 1, 0.5, 0.7), "Idle", 5), pt(P(2, 1, 0.5, 0.3), "Walk"),
                                                     pt(P(2, 1, 0.5, 0.7), "Walk")], loop=True, wear=["Hat"]),
                             walker("Walker_1", [c.pave(1, 1, 'NE'), c.pave(1, 1, 'SE')], 2),
                             walker("Walker_2", [P(2, 1, 0.1, 0.2), P(2, 1, 0.1, 0.8)]),
                             walker("Walker_3", [c.pave(3, 1, 'NW'), c.pave(3, 1, 'SW')])],
                     head=True))

    # Level 10: a getaway car and its passenger; a police car patrols.
    fp = firing_point(c, 3, 3, '2x2', 'SE', 27, 'SE', P(4, 2, 0.1, 0.1))
    out.append(level(10, c.scene, 3, "Getaway", "A thief waits for his driver by the east square. Stop the car and the thief.",
                     "Stop the getaway car and kill the thief. Leave the police car alone.", fp,
                     people=[person("Thief", True, [pt(P(4, 2, 0.1, 0.1), "Idle", 10), pt(P(4, 2, 0.3, 0.05), "Walk"),
                                                    pt(P(4, 2, 0.3, 0.05), "Idle", "hold")], wear=["Bag"]),
                             walker("Walker_1", [P(4, 2, 0.5, 0.3), P(4, 2, 0.9, 0.3)], 2),
                             walker("Walker_2", [P(4, 2, 0.2, 0.6), P(4, 2, 0.8, 0.6)])],
                     vehicles=[vehicle("GetawayCar", lane(c, c.crossing(0, 2), c.crossing(6, 2)), target=True, delay=6),
                               vehicle("Patrol", block_loop(c, 3, 1, 5, 3), police=True, loop=True)]))

    # Level 13: a convoy of two armoured cars, a police patrol.
    fp = firing_point(c, 0, 0, 'tower', 'C', 48, 'NE', c.crossing(2, 2))
    out.append(level(13, c.scene, 4, "Convoy", "Two cars carry the cartel's money across town, one after the other.",
                     "Stop both cars of the convoy before they leave the city.", fp,
                     people=[walker("Walker_1", [c.pave(1, 1, 'NE'), c.pave(1, 2, 'SE')], 2),
                             walker("Walker_2", [c.pave(2, 2, 'SW'), c.pave(2, 2, 'SE')])],
                     vehicles=[vehicle("Convoy_1", lane(c, c.crossing(6, 1), c.crossing(0, 1)), target=True, delay=3),
                               vehicle("Convoy_2", lane(c, c.crossing(6, 1), c.crossing(0, 1)), target=True, delay=9),
                               vehicle("Patrol", block_loop(c, 1, 1, 3, 3), police=True, loop=True)]))

    # Level 18: a car and two gunmen who shoot back; police on the corner.
    fp = firing_point(c, 5, 3, 'tower', 'C', 51, 'SW', c.crossing(4, 2))
    out.append(level(18, c.scene, 5, "Crossfire", "Two gunmen guard a car full of weapons. They shoot back.",
                     "Stop the weapons car and kill both gunmen. They will shoot back.", fp,
                     people=[person("Gunman_1", True, [pt(P(4, 2, 0.3, 0.3), "Idle", 6), pt(P(4, 2, 0.6, 0.3), "Walk")],
                                    loop=True, shoots=True, wear=["Gun"]),
                             person("Gunman_2", True, [pt(P(4, 2, 0.2, 0.6), "Idle", "hold")], shoots=True, wear=["Gun"]),
                             walker("Walker_1", [P(4, 2, 0.8, 0.2), P(4, 2, 0.8, 0.8)], 2),
                             walker("Walker_2", [c.pave(3, 2, 'SE'), c.pave(3, 2, 'NE')])],
                     vehicles=[vehicle("WeaponsCar", lane(c, c.crossing(6, 2), c.crossing(0, 2)), target=True, delay=5)],
                     police=[officer("Officer", c.pave(5, 1, 'NW'), 200, stand=False)]))
    return out


def city3_levels():
    c = C3
    P = c.plaza_pt
    out = []

    # Level 3: a man with a suitcase leaves it on a bench and walks away.
    fp = firing_point(c, 0, 1, '2x2', 'NE', 15, 'E', P(1, 1, 0.3, 0.5))
    out.append(level(3, c.scene, 0, "The Drop", "A courier leaves a suitcase in the square and walks away.",
                     "Kill the courier after he drops the suitcase.", fp,
                     people=[person("Courier", True, [pt(P(1, 1, 0.15, 0.2), "Walk"), pt(P(1, 1, 0.3, 0.45), "Walk"),
                                                      pt(P(1, 1, 0.3, 0.45), "Idle", 5, suitcase=True),
                                                      pt(P(1, 1, 0.55, 0.6), "Walk"), pt(P(1, 1, 0.55, 0.6), "Idle", "hold")],
                                    wear=["Suitcase"]),
                             walker("Walker_1", [P(1, 1, 0.7, 0.2), P(1, 1, 0.7, 0.8)], 2),
                             walker("Walker_2", [c.pave_mid(1, 2, 'S', 0.2), c.pave_mid(1, 2, 'S', 0.8)])]))

    # Level 6: a target car; a police officer at the corner.
    fp = firing_point(c, 2, 1, '2x2', 'NW', 21, 'NW', c.crossing(1, 2))
    out.append(level(6, c.scene, 1, "Wheels", "A hired driver brings a bomb into town. His car must not get through.",
                     "Stop the driver's car before it crosses the city. Do not shoot the police officer.", fp,
                     people=[walker("Walker_1", [c.pave(1, 2, 'SE'), c.pave(1, 2, 'NE')], 2),
                             walker("Walker_2", [c.pave(2, 2, 'SW'), c.pave(2, 2, 'SE')])],
                     vehicles=[vehicle("BombCar", lane(c, c.crossing(0, 2), c.crossing(5, 2)), target=True, delay=4)],
                     police=[officer("Officer", c.pave(2, 2, 'SW'), 180)]))

    # Level 8: a boss and a bodyguard who shoots back.
    fp = firing_point(c, 4, 2, 'tower', 'C', 42, 'NW', P(3, 3, 0.3, 0.3))
    out.append(level(8, c.scene, 2, "Bodyguard", "A boss walks his square with an armed bodyguard who will fire back.",
                     "Kill the boss and his bodyguard. The bodyguard shoots back.", fp,
                     people=[person("Boss", True, [pt(P(3, 3, 0.3, 0.25), "Walk"), pt(P(3, 3, 0.3, 0.6), "Walk"),
                                                   pt(P(3, 3, 0.3, 0.6), "Idle", 6)], loop=True, wear=["Hat"]),
                             person("Bodyguard", True, [pt(P(3, 3, 0.36, 0.3), "Walk"), pt(P(3, 3, 0.36, 0.65), "Walk")],
                                    loop=True, shoots=True, wear=["Gun"]),
                             walker("Walker_1", [P(3, 3, 0.7, 0.2), P(3, 3, 0.7, 0.8)], 2),
                             walker("Walker_2", [c.pave_mid(3, 2, 'N', 0.2), c.pave_mid(3, 2, 'N', 0.8)]),
                             walker("Walker_3", [P(3, 3, 0.5, 0.85), P(3, 3, 0.85, 0.85)])]))

    # Level 12: head shots only; two targets, one shoots back.
    fp = firing_point(c, 0, 0, 'tower', 'C', 48, 'NE', P(1, 1, 0.6, 0.6))
    out.append(level(12, c.scene, 3, "Precision", "Two assassins meet in the west square. Only head shots will stop them.",
                     "Kill both assassins with head shots. One of them shoots back.", fp,
                     people=[person("Assassin_1", True, [pt(P(1, 1, 0.6, 0.55), "Idle", "hold")], shoots=True, wear=["Gun"]),
                             person("Assassin_2", True, [pt(P(1, 1, 0.7, 0.7), "Walk"), pt(P(1, 1, 0.45, 0.7), "Walk"),
                                                         pt(P(1, 1, 0.45, 0.7), "Idle", 4)], loop=True),
                             walker("Walker_1", [P(1, 1, 0.2, 0.8), P(1, 1, 0.8, 0.8)], 2),
                             walker("Walker_2", [P(1, 1, 0.85, 0.2), P(1, 1, 0.85, 0.8)]),
                             walker("Walker_3", [c.pave_mid(1, 0, 'N', 0.2), c.pave_mid(1, 0, 'N', 0.8)])],
                     head=True))

    # Level 15: a bomber walks into a crowd; police watch.
    fp = firing_point(c, 2, 4, '2x2', 'SE', 36, 'SE', P(3, 3, 0.3, 0.3))
    crowd = [walker("Crowd_%d" % (i + 1), [P(3, 3, 0.2 + 0.1 * i, 0.3), P(3, 3, 0.2 + 0.1 * i, 0.75)], 2)
             for i in range(7)]
    out.append(level(15, c.scene, 4, "The Bomber", "A bomber heads for the crowd in the east square. A warning shot will set him off.",
                     "Kill the bomber with one shot before he reaches the crowd.", fp,
                     people=[person("Bomber", True, [pt(c.pave(3, 3, 'SW'), "Idle", 3), pt(P(3, 3, 0.2, 0.2), "Walk"),
                                                     pt(P(3, 3, 0.5, 0.5), "Walk"), pt(P(3, 3, 0.5, 0.5), "Idle", "hold")],
                                    alert=True, delay=2, wear=["SuicideBomb"])] + crowd,
                     police=[officer("Officer_1", c.pave(3, 2, 'NW'), 0), officer("Officer_2", c.pave(2, 3, 'SE'), 90, stand=False)]))

    # Level 16: three targets on staggered delays; they shoot back.
    fp = firing_point(c, 4, 2, 'tower', 'C', 42, 'SW', c.crossing(3, 2))
    out.append(level(16, c.scene, 5, "Ambush", "Three hired guns arrive one by one. Each will shoot back if he lives.",
                     "Kill the three hired guns as they arrive. They shoot back.", fp,
                     people=[person("Gun_1", True, [pt(c.pave(2, 2, 'SE'), "Walk"), pt(c.pave(2, 2, 'NE'), "Walk")],
                                    loop=True, shoots=True, wear=["Gun"]),
                             person("Gun_2", True, [pt(c.pave(3, 1, 'NW'), "Idle", 5), pt(c.pave(3, 1, 'NE'), "Walk")],
                                    loop=True, shoots=True, delay=8, wear=["Gun"]),
                             person("Gun_3", True, [pt(c.pave(2, 1, 'NE'), "Idle", "hold")], shoots=True, delay=16,
                                    wear=["Gun", "Hat"]),
                             walker("Walker_1", [c.pave(3, 2, 'SW'), c.pave(3, 2, 'NW')], 2),
                             walker("Walker_2", [c.pave(2, 1, 'NW'), c.pave(2, 1, 'NE')])]))

    # Level 20: the boss, two guards who shoot back, his car; police everywhere.
    fp = firing_point(c, 0, 0, 'tower', 'C', 48, 'NE', P(1, 1, 0.88, 0.88))
    out.append(level(20, c.scene, 6, "The Boss", "The boss himself crosses the square to his car, with two guards. This ends today.",
                     "Kill the boss without alerting him, his two guards, and stop his car.", fp,
                     people=[person("Boss", True, [pt(P(1, 1, 0.92, 0.92), "Idle", 10, suitcase=True),
                                                   pt(P(1, 1, 0.9, 0.6), "Walk"), pt(P(1, 1, 0.9, 0.6), "Idle", "hold")],
                                    alert=True, wear=["Suitcase", "Hat"]),
                             person("Guard_1", True, [pt(P(1, 1, 0.8, 0.95), "Walk"), pt(P(1, 1, 0.95, 0.7), "Walk")],
                                    loop=True, shoots=True, wear=["Gun"]),
                             person("Guard_2", True, [pt(P(1, 1, 0.97, 0.85), "Idle", "hold")], shoots=True, wear=["Gun"]),
                             walker("Walker_1", [P(1, 1, 0.3, 0.9), P(1, 1, 0.6, 0.9)], 2),
                             walker("Walker_2", [P(1, 1, 0.2, 0.3), P(1, 1, 0.5, 0.3)]),
                             walker("Walker_3", [c.pave_mid(2, 1, 'W', 0.2), c.pave_mid(2, 1, 'W', 0.8)])],
                     vehicles=[vehicle("BossCar", lane(c, c.crossing(2, 5), c.crossing(2, 0)), target=True, delay=12),
                               vehicle("Patrol", block_loop(c, 1, 1, 3, 3), police=True, loop=True)],
                     police=[officer("Officer_1", c.pave(2, 1, 'SW'), 0), officer("Officer_2", c.pave(1, 2, 'SE'), 270)]))
    return out


# ---------------------------------------------------------------- checks

def blockers(city, eye, target):
    return [b["name"] for b, box in zip(city.buildings, city.solids()) if segment_hits_box(eye, target, box)]


def check(city, lv):
    """Returns the nearest target distance and the list of problems."""
    fp = lv["firingPoint"]
    eye = (fp["position"][0], fp["position"][1] + EYE, fp["position"][2])
    ds, bad = [], []
    for p in lv["people"]:
        first = p["route"][0]["at"]
        if not p["target"]:
            continue
        d = dist(fp, first)
        ds.append(d)
        if not 30 <= d <= 120:
            bad.append("%s at %.1f m" % (p["name"], d))
        # Later levels shoot from farther away.
        if d < 25 + 3.5 * (lv["level"] - 1):
            bad.append("%s only %.1f m away for level %d" % (p["name"], d, lv["level"]))
        rel, down = look_angles(fp, first)
        if not YAW_MIN <= rel <= YAW_MAX:
            bad.append("%s at yaw %.0f" % (p["name"], rel))
        if down > MAX_DOWN:
            bad.append("%s %.0f degrees down" % (p["name"], down))
        hidden = blockers(city, eye, (first[0], 0.15 + 1.5, first[1]))
        if hidden:
            bad.append("%s hidden by %s" % (p["name"], hidden))
    # Walkers must be able to reach every point: none inside a bench or crate (with room to pass).
    obstacles = [p for p in city.props() if p["kind"] in ("bench", "crate")]
    for p in lv["people"]:
        for k, rp in enumerate(p["route"]):
            if "at" not in rp:
                continue
            for o in obstacles:
                if math.hypot(rp["at"][0] - o["at"][0], rp["at"][-1] - o["at"][1]) < 2.0:
                    bad.append("%s point %d by a %s" % (p["name"], k, o["kind"]))
    for v in lv.get("vehicles", []):
        if not v["target"]:
            continue
        # A car drives across the view; some of its route must be in plain sight and in reach.
        a, b = v["route"][0], v["route"][-1]
        seen = 0
        for k in range(41):
            t = k / 40
            q = [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t]
            rel, down = look_angles(fp, q)
            if (dist(fp, q) <= 130 and YAW_MIN <= rel <= YAW_MAX and down <= MAX_DOWN
                    and visible(city, eye, (q[0], 1.3, q[1]))):
                seen += 1
        if seen < 4:
            bad.append("%s hardly visible (%d)" % (v["name"], seen))
    return (min(ds) if ds else None), bad


def pretty(v, indent=0, width=110):
    """JSON with small objects and lists on one line, so that a route reads one point a line."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(v, dict):
        items = ['%s%s: %s' % (inner, json.dumps(k), pretty(x, indent + 2, width)) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [inner + pretty(x, indent + 2, width) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def dump(path, data):
    with open(path, "w") as f:
        f.write(pretty(data) + "\n")


if __name__ == "__main__":
    levels = {}
    for city, make in ((C1, city1_levels), (C2, city2_levels), (C3, city3_levels)):
        for lv in make():
            levels[lv["level"]] = (city, lv)
    default_fp = {
        C1: firing_point(C1, 1, 1, '2x2', 'NE', 18, 'NE', C1.plaza_pt(2, 2, 0.5, 0.5)),
        C2: firing_point(C2, 1, 1, '2x2', 'NE', 15, 'E', C2.plaza_pt(2, 1, 0.5, 0.5)),
        C3: firing_point(C3, 0, 1, '2x2', 'NE', 15, 'E', C3.plaza_pt(1, 1, 0.5, 0.5)),
        C4: firing_point(C4, 0, 1, '2x2', 'NE', 21, 'NE', C4.plaza_pt(1, 2, 0.5, 0.5)),
    }
    for city in (C1, C2, C3, C4):
        city.build()
    failed = False
    for n in sorted(levels):
        city, lv = levels[n]
        d, bad = check(city, lv)
        print("level %2d  %-16s nearest target at %5.1f m  %s" % (n, city.scene, d if d else -1, "; ".join(bad)))
        failed = failed or bool(bad)
    if failed:
        raise SystemExit("some levels do not pass their checks; nothing written")
    for city in (C1, C2, C3, C4):
        dump("data/cities/%s.json" % city.scene, city.layout(default_fp[city]))
    for n in sorted(levels):
        dump("data/levels/level_%02d.json" % n, levels[n][1])
