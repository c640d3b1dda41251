"""The four maps. Coordinates are world units (cells), origin bottom-left, y up.
Multi-player maps are drawn for start 1 only; the builder rotates every feature
onto the other starts."""

import math

from .terrain import MapBuilder


def polar(centre, radius, degrees):
    a = math.radians(degrees)
    return (centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a))


def tutorial():
    b = MapBuilder("tutorial_plain", 1, "初阵河谷",
                   "蓝军营地与红军营地隔河相望，一座浅滩和一条西边的小渡口连通两岸。"
                   "在这里学会伐木、牧羊、采金和建造，再渡河击败红军。",
                   64, 1, seed=101)
    blue, red = (14, 14), (50, 50)
    b.start(blue)
    b.start(red)
    # the river runs from the west edge to the south edge, between the two camps
    b.river([(-3, 44), (10, 40), (22, 36), (32, 30), (40, 22), (46, 12), (50, -3)], 4.5)
    b.ford([(28, 27), (35, 34)], 4.0)  # the main ford, straight between the camps
    b.ford([(11, 35), (15, 45)], 3.5)  # a second, narrower crossing in the west
    b.lake((31, 6), 4.0)
    b.lake((57, 28), 4.5)
    b.cliff([(40, 46), (45, 37)], 5.0)
    b.cliff([(22, 57), (31, 60)], 4.5)
    b.cliff([(2, 26), (9, 27)], 4.0)
    b.cliff([(56, 40), (62, 41)], 4.0)
    # the blue camp: wood to the west and south, sheep close by, gold to the south-east
    b.forest((4, 9), 4.5, 0.8)
    b.forest((13, 3), 3.0, 0.8)
    b.forest((4, 19), 2.5, 0.75)
    b.mine((24, 10))
    b.flock((21, 21), 4)
    b.flock((6, 32), 3)
    # the red camp
    b.forest((60, 52), 3.5, 0.8)
    b.forest((52, 60), 3.5, 0.8)
    b.mine((40, 54))
    b.flock((45, 45), 3)
    # middle ground
    b.forest((22, 47), 4.0, 0.7)
    b.forest((44, 28), 3.0, 0.7)
    b.forest((58, 9), 4.0, 0.7)
    b.forest((33, 18), 2.5, 0.7)
    b.mine((37, 41))
    b.flock((54, 18), 4)

    b.building("Castle", "Blue", blue)
    b.building("Castle", "Red", red)
    for k, kind in enumerate(["Worker", "Worker", "Worker", "Warrior"]):
        b.unit(kind, "Blue", polar(blue, 4.0, 90.0 * k))
    for k, kind in enumerate(["Worker", "Worker", "Warrior", "Warrior", "Archer"]):
        b.unit(kind, "Red", polar(red, 4.0, 180.0 + 72.0 * k))
    return b


def two_players():
    size = 80
    c = (size / 2, size / 2)
    b = MapBuilder("twin_fords", 2, "双子渡口",
                   "一条大河把战场一分为二，河心岛和两处浅滩是仅有的通道。"
                   "抢下岛上的两座金矿，就能压住对手。",
                   size, 2, seed=202)
    s2 = math.sqrt(0.5)

    def uv(u, v):
        # u runs along the river (north-west to south-east), v across it towards start 2
        return (c[0] + (u + v) * s2, c[1] + (v - u) * s2)

    b.start(uv(0, -34))
    # upstream half of the river; the half turn adds the downstream half
    b.river([uv(-60, 0), uv(-36, 2), uv(-22, -1), uv(-14, 0)], 6.0)
    # around the island the river splits; this is the channel on start 1's side
    b.river([uv(-14, 0), uv(-9, -6), uv(0, -7), uv(9, -6), uv(14, 0)], 5.0)
    b.ford([uv(-1, -11), uv(1, -3)], 4.5)
    b.ford([uv(-30, -5), uv(-30, 5)], 4.5)
    b.clearing(uv(0, 0), 4.0)
    b.mine(uv(-6, 0))
    b.mine((26, 9))
    b.mine(uv(-20, -18))
    b.lake(uv(14, -22), 3.5)
    b.cliff([uv(-12, -17), uv(-4, -16)], 4.0)
    b.cliff([uv(26, -14), uv(34, -20)], 4.0)
    b.cliff([uv(-40, -14), uv(-38, -22)], 4.0)
    b.forest((5, 6), 4.5, 0.8)
    b.forest((4, 24), 3.5, 0.75)
    b.forest((17, 3), 3.0, 0.8)
    b.forest(uv(-26, -12), 3.5, 0.7)
    b.forest(uv(22, -30), 3.5, 0.7)
    b.forest(uv(6, -12), 2.5, 0.7)
    b.flock((25, 23), 4)
    b.flock(uv(-14, -24), 3)
    b.flock(uv(20, -10), 3)
    return b


def three_players():
    size = 96
    c = (size / 2, size / 2)
    b = MapBuilder("three_streams", 3, "三溪汇湖",
                   "三条溪流从中央湖泊流向大海，把海岛分成三块领地。"
                   "守住自家渡口，再去争夺湖畔的金矿。",
                   size, 3, seed=303)
    b.round_island(45.0)
    b.start(polar(c, 31, -90))
    b.lake(c, 5.0, 1.0)
    # the stream between start 1 and start 2 (start 2 sits 120 degrees further round)
    b.river([polar(c, 16, -30), polar(c, 24, -36), polar(c, 34, -26), polar(c, 50, -32)], 4.0)
    b.ford([polar(c, 29, -40), polar(c, 29, -20)], 4.0)
    b.mine(polar(c, 11, -30))
    b.mine((37, 12))
    b.mine(polar(c, 36, -50))
    b.cliff([polar(c, 19, -108), polar(c, 23, -126)], 5.0)
    b.cliff([polar(c, 19, -72), polar(c, 22, -58)], 5.0)
    b.cliff([polar(c, 40, -128), polar(c, 36, -136)], 4.0)
    b.forest(polar(c, 34, -122), 4.0, 0.8)
    b.forest(polar(c, 36, -72), 4.5, 0.8)
    b.forest(polar(c, 21, -90), 2.5, 0.7)
    b.forest(polar(c, 30, -142), 4.0, 0.75)
    b.forest(polar(c, 25, -48), 3.0, 0.75)
    b.forest(polar(c, 14, -62), 2.5, 0.7)
    b.flock(polar(c, 26, -108), 4)
    b.flock(polar(c, 18, -10), 3)
    return b


def four_players():
    size = 112
    c = (size / 2, size / 2)
    b = MapBuilder("four_keeps", 4, "四方要塞",
                   "四座城堡各据一角，河流与山崖之间只留下几条通往中央的道路。"
                   "中央湖边的四座金矿最富，也最危险。",
                   size, 4, seed=404)
    b.start((18, 18))
    b.lake(c, 7.0, 1.0)
    b.mine((56, 43))
    b.mine((25, 8))
    b.mine((9, 42))
    # the river from the south edge towards the centre, between starts 1 and 2
    b.river([(56, -3), (54, 8), (57, 20), (56, 34)], 5.5)
    b.ford([(49, 15), (63, 15)], 4.5)
    # a rock ring around the middle, open only on the diagonals, one gap per start;
    # the river runs into it, so neighbours meet at the ford or inside the ring
    b.cliff([polar(c, 22, a) for a in range(236, 305, 6)], 6.0)
    b.cliff([(38, 3), (43, 12)], 5.0)
    b.cliff([(3, 48), (12, 52)], 4.5)
    b.lake((29, 46), 3.0)
    b.forest((5, 7), 3.0, 0.85)
    b.forest((28, 5), 3.0, 0.85)
    b.forest((6, 29), 3.0, 0.85)
    b.forest((40, 24), 2.5, 0.7)
    b.forest((23, 42), 2.0, 0.7)
    b.flock((29, 25), 4)
    b.flock((47, 6), 3)
    return b


ALL = [tutorial, two_players, three_players, four_players]
