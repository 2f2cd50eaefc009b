#!/usr/bin/env python3
"""Writes data/rifles.json: the 30 rifles, each better than the one before.

Run from the project root after changing the curves here; the JSON is what the game reads.
"""
import json
import math
import re

NAMES = [
    "Marten 22", "Scout 6", "Falcon 243", "Heron 7", "Ranger 308", "Lynx M2", "Warden 30", "Kestrel S",
    "Harrier 6.5", "Sentinel", "Vantage 300", "Talon AX", "Osprey LR", "Nomad 338", "Ridge SR", "Spectre",
    "Cobalt 7", "Tundra", "Basilisk", "Granite 50", "Vireo SD", "Condor", "Monolith", "Aurora X",
    "Obsidian", "Tempest", "Leviathan", "Paragon", "Eclipse", "Zenith"]

SOUNDS = ["gunshot_light", "gunshot_medium", "gunshot_heavy", "gunshot_silenced"]


def lerp(a, b, t):
    return a + (b - a) * t


def rifle(n):
    t = (n - 1) / 29.0          # 0 for the first rifle, 1 for the last
    ease = t * t * (3 - 2 * t)
    sound = SOUNDS[3] if n in (10, 21, 28) else SOUNDS[0] if n <= 6 else SOUNDS[1] if n <= 17 else SOUNDS[2]
    hue = (n * 0.137) % 1.0
    body = [round(0.15 + 0.25 * abs(math.sin(hue * 6.28)), 3), round(0.15 + 0.2 * abs(math.sin(hue * 4.1)), 3),
            round(0.12 + 0.15 * abs(math.cos(hue * 3.3)), 3)]
    accent = [round(0.55 + 0.4 * abs(math.sin(n * 0.7)), 3), round(0.45 + 0.3 * abs(math.sin(n * 1.3)), 3),
              round(0.25 + 0.2 * abs(math.cos(n * 0.9)), 3)]
    return {
        "number": n,
        "name": NAMES[n - 1],
        "model": {
            "receiverLength": round(lerp(0.34, 0.46, t), 3),
            "barrelLength": round(lerp(0.45, 0.85, ease), 3),
            "barrelRadius": round(lerp(0.012, 0.022, t), 4),
            "stockLength": round(lerp(0.26, 0.34, t), 3),
            "scopeLength": round(lerp(0.22, 0.42, ease), 3),
            "scopeRadius": round(lerp(0.022, 0.04, t), 4),
            "suppressor": sound == "gunshot_silenced",
            "bipod": n >= 12,
            "color": body,
            "accent": accent,
        },
        # The hip position as the weapon camera (32 degrees) shows it: the rifle in the lower right.
        "normalposition": [0.17, -0.13, 0.55],
        "aimposition": [0.0, -0.095, 0.3],
        "retractPos": [0.25, -0.5, 0.2],
        "speed": round(lerp(1.6, 3.2, t), 2),
        "normalFOV": 65,
        "aimFOV": 45,
        "weaponnormalFOV": 32,
        "weaponaimFOV": 20,
        # Slider value v aims with field of view 45 - v * ZoomMiltiplier.
        "zoomSliderMax": round(lerp(2.0, 4.2, ease), 2),
        "ZoomMiltiplier": 10,
        "spreadNormal": round(lerp(0.08, 0.03, t), 4),
        "spreadAim": round(lerp(0.0028, 0.0004, ease), 5),
        "ammoToReload": int(round(lerp(5, 12, t))),
        "currentammo": int(round(lerp(5, 12, t))),
        "ammo": int(round(lerp(40, 120, t))),
        "damage": 50,
        "force": int(round(lerp(400, 1500, t))),
        "range": int(round(lerp(160, 320, t))),
        "DelayForShoot": round(lerp(1.4, 0.45, ease), 2),
        "fireAnimSpeed": round(lerp(1.0, 1.6, t), 2),
        "fireAnimLength": 0.35,
        "reloadAnimLength": round(lerp(2.6, 1.3, ease), 2),
        "readyAnimLength": 0.6,
        "shellejectdelay": 0.25,
        "projectilecount": 1,
        "twohanded": True,
        "isCameraZoomed": False,
        "fireSound": sound,
        "reloadSound": "reload",
        "readySound": "zoom",
        "emptySound": "countdown_tick",
    }


if __name__ == "__main__":
    data = {"rifles": [rifle(n) for n in range(1, 31)]}
    text = json.dumps(data, indent=2)
    # Keep short number lists (positions, colours) on one line.
    text = re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]", lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open("data/rifles.json", "w") as f:
        f.write(text + "\n")
