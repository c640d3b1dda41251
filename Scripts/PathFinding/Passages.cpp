// The narrow passages that let a cut-off search leave dead ends out (see PathFinding.h).
//
// Why leaving a pocket out keeps the search's answer: let S be a gate (a maximal straight run
// of walkable cells, blocked at both ends) and P the side of it away from the start, holding no
// cell the answer may end on. Every route into P passes S, and P touches nothing else outside.
// A route from one cell of S through P to another costs more than the straight run between them
// (leaving the line of a walled run costs at least 8 more), so no cheapest route to a cell of S
// passes P, and a cell of P, expanded at its own cheapest cost, never offers a cell of S its
// cheapest cost: it may lower an open cell of S for a while, which moves neither that cell's
// first-entry order nor, in the end, its parent. What P could still change is the order of
// first entry, by being the first to reach a cell of S. Once every cell of S has been entered
// that is over; from then on nothing P does reaches a cell outside it, and the search outside
// takes the same nodes in the same order with P left out. So a pocket is left out when a cell
// next to its gate is about to be expanded and every cell of the gate has been entered; if not
// yet, that cell is expanded as usual and the next one asks again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "PathFinding/PathFinding.h"

namespace {

enum SideVerdict : std::uint8_t { kUndecided = 0, kKeep = 1, kLeftOut = 2 };

struct Run {
    std::int32_t first;
    std::int32_t step;
    int length;
};

std::int32_t Find(std::vector<std::int32_t>& parent, std::int32_t x) {
    while (parent[static_cast<std::size_t>(x)] != x) {
        auto& up = parent[static_cast<std::size_t>(x)];
        up = parent[static_cast<std::size_t>(up)];
        x = up;
    }
    return x;
}

void Join(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b) {
    a = Find(parent, a);
    b = Find(parent, b);
    // The lower label stays the root, so the numbering does not hang on the order of joins.
    if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
}

using Edges = std::vector<std::array<std::int32_t, 2>>;

// The edges at each vertex: those of vertex v are incident[first[v] .. first[v + 1]).
struct Incidence {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> incident;

    Incidence(std::size_t vertexCount, const Edges& edges) : first(vertexCount + 1, 0) {
        for (const auto& e : edges) {
            for (const std::int32_t v : e) ++first[static_cast<std::size_t>(v) + 1];
        }
        std::partial_sum(first.begin(), first.end(), first.begin());
        incident.resize(2 * edges.size());
        std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < edges.size(); ++i) {
            for (const std::int32_t v : edges[i]) {
                incident[static_cast<std::size_t>(fill[static_cast<std::size_t>(v)]++)] =
                    static_cast<std::int32_t>(i);
            }
        }
    }
};

// Edges of an undirected multigraph that no cycle passes (iterative, so deep trees are fine).
std::vector<char> Bridges(int vertexCount, const Edges& edges) {
    const Incidence at(static_cast<std::size_t>(vertexCount), edges);
    const std::vector<std::int32_t>& first = at.first;
    const std::vector<std::int32_t>& incident = at.incident;
    std::vector<char> bridge(edges.size(), 0);
    std::vector<std::int32_t> order(static_cast<std::size_t>(vertexCount), -1);
    std::vector<std::int32_t> low(static_cast<std::size_t>(vertexCount), 0);
    struct Frame {
        std::int32_t vertex;
        std::int32_t viaEdge;
        std::int32_t next;
    };
    std::vector<Frame> stack;
    std::int32_t counter = 0;
    for (std::int32_t root = 0; root < vertexCount; ++root) {
        if (order[static_cast<std::size_t>(root)] >= 0) continue;
        order[static_cast<std::size_t>(root)] = low[static_cast<std::size_t>(root)] = counter++;
        stack.push_back({root, -1, first[static_cast<std::size_t>(root)]});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto v = static_cast<std::size_t>(f.vertex);
            if (f.next < first[v + 1]) {
                const std::int32_t e = incident[static_cast<std::size_t>(f.next++)];
                if (e == f.viaEdge) continue;
                const auto& ends = edges[static_cast<std::size_t>(e)];
                const std::int32_t w = ends[0] == f.vertex ? ends[1] : ends[0];
                if (order[static_cast<std::size_t>(w)] >= 0) {
                    low[v] = std::min(low[v], order[static_cast<std::size_t>(w)]);
                } else {
                    order[static_cast<std::size_t>(w)] = low[static_cast<std::size_t>(w)] =
                        counter++;
                    stack.push_back({w, e, first[static_cast<std::size_t>(w)]});
                }
                continue;
            }
            const Frame done = f;
            stack.pop_back();
            if (stack.empty()) break;
            const auto up = static_cast<std::size_t>(stack.back().vertex);
            low[up] = std::min(low[up], low[static_cast<std::size_t>(done.vertex)]);
            if (low[static_cast<std::size_t>(done.vertex)] > order[up]) {
                bridge[static_cast<std::size_t>(done.viaEdge)] = 1;
            }
        }
    }
    return bridge;
}

}  // namespace

void PathFinding::FindPassages() {
    m_PassagesStale = false;
    const std::size_t bordered = m_Stamp.size();
    m_Gates.clear();
    m_RimCells.clear();
    // While the gates are chosen, m_Rim holds each cell's candidate run, and m_TreeNode its
    // room label.
    std::vector<std::int32_t>& runOf = m_Rim;
    runOf.assign(bordered, -1);
    m_TreeNode.assign(bordered, -1);
    const auto walkable = [&](std::int64_t cell) {
        return m_Walkable[static_cast<std::size_t>(cell)] != 0;
    };

    // 1. Candidates: short walled runs across every kGateSpacing-th column and row, each kept
    // only if no cell within two of it belongs to one taken before.
    std::vector<Run> runs;
    const auto offer = [&](std::int32_t first, std::int32_t step, int length) {
        const std::int32_t across = step == 1 ? m_Stride : 1;
        for (int a = -2; a <= 2; ++a) {
            for (int i = -2; i < length + 2; ++i) {
                const std::int64_t cell = static_cast<std::int64_t>(first) +
                                          static_cast<std::int64_t>(i) * step +
                                          static_cast<std::int64_t>(a) * across;
                if (cell < 0 || cell >= static_cast<std::int64_t>(bordered)) continue;
                if (runOf[static_cast<std::size_t>(cell)] >= 0) return;
            }
        }
        const auto index = static_cast<std::int32_t>(runs.size());
        runs.push_back({first, step, length});
        for (int i = 0; i < length; ++i) runOf[static_cast<std::size_t>(first + i * step)] = index;
    };
    const auto scan = [&](std::int32_t first, std::int32_t step, int count) {
        int length = 0;
        // The cells past both ends are the blocked border.
        for (int i = 0; i <= count; ++i) {
            const std::int32_t cell = first + i * step;
            if (i < count && walkable(cell)) {
                ++length;
                continue;
            }
            if (length > 0 && length <= kGateWidth) offer(cell - length * step, step, length);
            length = 0;
        }
    };
    for (int column = 1; column <= m_Width; column += kGateSpacing) {
        scan(column * m_Stride + 1, 1, m_Height);
    }
    for (int row = 1; row <= m_Height; row += kGateSpacing) scan(m_Stride + row, m_Stride, m_Width);
    if (runs.empty()) return;

    // 2. Rooms: what stays connected with the candidates taken out.
    std::int32_t rooms = 0;
    for (int column = 1; column <= m_Width; ++column) {
        for (int row = 1; row <= m_Height; ++row) {
            const std::int32_t seed = column * m_Stride + row;
            if (!walkable(seed) || runOf[static_cast<std::size_t>(seed)] >= 0 ||
                m_TreeNode[static_cast<std::size_t>(seed)] >= 0) {
                continue;
            }
            FloodLabel(seed, rooms, m_TreeNode, [&](std::int32_t n) {
                return walkable(n) && runOf[static_cast<std::size_t>(n)] < 0;
            });
            ++rooms;
        }
    }

    // 3. A candidate between exactly two rooms is an edge between them; any other joins the
    // rooms it touches (one of its own when it touches none).
    std::vector<std::int32_t> parent(static_cast<std::size_t>(rooms));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::array<std::int32_t, 2>> ends(runs.size());
    std::vector<char> edge(runs.size(), 0);
    std::vector<std::int32_t> touched;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        touched.clear();
        for (int i = 0; i < runs[r].length; ++i) {
            FindNodeNeighbors(runs[r].first + i * runs[r].step, [&](std::int32_t n, int) {
                const std::int32_t room = m_TreeNode[static_cast<std::size_t>(n)];
                if (room >= 0 && std::find(touched.begin(), touched.end(), room) == touched.end()) {
                    touched.push_back(room);
                }
            });
        }
        if (touched.empty()) {
            touched.push_back(static_cast<std::int32_t>(parent.size()));
            parent.push_back(touched.back());
        }
        ends[r] = {touched.front(), touched.back()};
        edge[r] = touched.size() == 2 ? 1 : 0;
        if (edge[r] == 0) {
            for (const std::int32_t room : touched) Join(parent, touched.front(), room);
        }
    }

    // 4. Of the edges between distinct sets of rooms, the bridges are the gates; the others
    // lie on a cycle and join their rooms too.
    std::vector<std::int32_t> vertexOf(parent.size(), -1);
    int vertices = 0;
    for (std::size_t i = 0; i < parent.size(); ++i) {
        const std::int32_t root = Find(parent, static_cast<std::int32_t>(i));
        if (vertexOf[static_cast<std::size_t>(root)] < 0) {
            vertexOf[static_cast<std::size_t>(root)] = vertices++;
        }
    }
    Edges edges;
    std::vector<std::int32_t> edgeRun;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (edge[r] == 0) continue;
        const std::int32_t a = Find(parent, ends[r][0]);
        const std::int32_t b = Find(parent, ends[r][1]);
        if (a == b) {
            edge[r] = 0;
            continue;
        }
        edges.push_back(
            {vertexOf[static_cast<std::size_t>(a)], vertexOf[static_cast<std::size_t>(b)]});
        edgeRun.push_back(static_cast<std::int32_t>(r));
    }
    const std::vector<char> bridge = Bridges(vertices, edges);
    std::vector<std::int32_t> gateRuns;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto r = static_cast<std::size_t>(edgeRun[e]);
        if (bridge[e] != 0) {
            gateRuns.push_back(edgeRun[e]);
        } else {
            edge[r] = 0;
            Join(parent, ends[r][0], ends[r][1]);
        }
    }
    // Candidates that are not gates are room cells again, of the rooms they joined.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (edge[r] != 0) continue;
        for (int i = 0; i < runs[r].length; ++i) {
            const auto cell = static_cast<std::size_t>(runs[r].first + i * runs[r].step);
            runOf[cell] = -1;
            m_TreeNode[cell] = ends[r][0];
        }
    }
    if (gateRuns.empty()) {
        m_TreeNode.clear();
        runOf.assign(bordered, -1);
        return;
    }

    // 5. The tree of room sets and gates, numbered depth first from the lowest room of each
    // part, so that a subtree is a range of numbers.
    const auto roomCount = parent.size();
    Edges gateEnds;
    for (const std::int32_t r : gateRuns) {
        const auto& e = ends[static_cast<std::size_t>(r)];
        gateEnds.push_back({Find(parent, e[0]), Find(parent, e[1])});
    }
    const Incidence at(roomCount, gateEnds);
    const std::vector<std::int32_t>& firstGate = at.first;
    const std::vector<std::int32_t>& incident = at.incident;
    std::vector<std::int32_t> roomNode(roomCount, -1);
    std::vector<std::int32_t> gateNode(gateRuns.size(), -1);
    std::vector<std::int32_t> gateChild(gateRuns.size(), -1);
    m_SubtreeEnd.assign(roomCount + gateRuns.size(), 0);
    struct Frame {
        std::int32_t room;
        std::int32_t viaGate;
        std::int32_t next;
    };
    std::vector<Frame> stack;
    std::int32_t counter = 0;
    for (std::size_t root = 0; root < roomCount; ++root) {
        if (Find(parent, static_cast<std::int32_t>(root)) != static_cast<std::int32_t>(root) ||
            roomNode[root] >= 0) {
            continue;
        }
        roomNode[root] = counter++;
        stack.push_back({static_cast<std::int32_t>(root), -1, firstGate[root]});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto room = static_cast<std::size_t>(f.room);
            if (f.next < firstGate[room + 1]) {
                const std::int32_t g = incident[static_cast<std::size_t>(f.next++)];
                if (g == f.viaGate) continue;
                const auto& e = gateEnds[static_cast<std::size_t>(g)];
                const std::int32_t other = e[0] == f.room ? e[1] : e[0];
                gateNode[static_cast<std::size_t>(g)] = counter++;
                roomNode[static_cast<std::size_t>(other)] = counter++;
                gateChild[static_cast<std::size_t>(g)] = roomNode[static_cast<std::size_t>(other)];
                stack.push_back({other, g, firstGate[static_cast<std::size_t>(other)]});
                continue;
            }
            m_SubtreeEnd[static_cast<std::size_t>(roomNode[room])] = counter;
            if (f.viaGate >= 0) {
                m_SubtreeEnd[static_cast<std::size_t>(
                    gateNode[static_cast<std::size_t>(f.viaGate)])] = counter;
            }
            stack.pop_back();
        }
    }

    // 6. Every walkable cell's node; the gates, their cells and the cells next to them.
    std::vector<std::int32_t> gateOfRun(runs.size(), -1);
    for (std::size_t g = 0; g < gateRuns.size(); ++g) {
        gateOfRun[static_cast<std::size_t>(gateRuns[g])] = static_cast<std::int32_t>(g);
    }
    for (std::size_t cell = 0; cell < bordered; ++cell) {
        if (runOf[cell] >= 0) {
            m_TreeNode[cell] = gateNode[static_cast<std::size_t>(
                gateOfRun[static_cast<std::size_t>(runOf[cell])])];
            runOf[cell] = -1;
        } else if (m_TreeNode[cell] >= 0) {
            m_TreeNode[cell] = roomNode[static_cast<std::size_t>(Find(parent, m_TreeNode[cell]))];
        }
    }
    for (std::size_t g = 0; g < gateRuns.size(); ++g) {
        const Run& run = runs[static_cast<std::size_t>(gateRuns[g])];
        Gate gate{};
        gate.first = run.first;
        gate.step = run.step;
        gate.length = run.length;
        gate.node = gateNode[g];
        gate.child = gateChild[g];
        const auto rimMark = static_cast<std::int32_t>(2 * g);
        for (int side = 0; side < 2; ++side) {
            gate.rim[side] = static_cast<std::int32_t>(m_RimCells.size());
            for (int i = 0; i < run.length; ++i) {
                FindNodeNeighbors(run.first + i * run.step, [&](std::int32_t n, int) {
                    const auto c = static_cast<std::size_t>(n);
                    const std::int32_t node = m_TreeNode[c];
                    if (node < 0 || node == gate.node || m_Rim[c] >= 0) return;
                    if ((node == gate.child) != (side == 0)) return;
                    m_Rim[c] = rimMark + side;
                    m_RimCells.push_back(n);
                });
            }
        }
        gate.rim[2] = static_cast<std::int32_t>(m_RimCells.size());
        m_Gates.push_back(gate);
    }
    m_RimBits.assign((bordered + 63) / 64, 0);
    for (const std::int32_t cell : m_RimCells) {
        m_RimBits[static_cast<std::size_t>(cell) >> 6] |= std::uint64_t{1} << (cell & 63);
    }
    m_SideSeen.assign(2 * m_Gates.size(), 0u);
    m_SideVerdict.assign(2 * m_Gates.size(), kUndecided);
}

bool PathFinding::OnSide(std::int32_t gate, int side, std::int32_t node) const {
    const Gate& g = m_Gates[static_cast<std::size_t>(gate)];
    if (side == 0) {
        return node >= g.child && node < m_SubtreeEnd[static_cast<std::size_t>(g.child)];
    }
    return node < g.node || node >= m_SubtreeEnd[static_cast<std::size_t>(g.node)];
}

bool PathFinding::LeavePocketOut(std::int32_t rim, std::uint16_t openStamp,
                                 std::uint16_t closedStamp, std::int32_t startNode) {
    const auto r = static_cast<std::size_t>(rim);
    const std::int32_t gate = rim >> 1;
    const int side = rim & 1;
    if (m_SideSeen[r] != m_SearchSerial) {
        m_SideSeen[r] = m_SearchSerial;
        bool pocket = !OnSide(gate, side, startNode);
        for (std::size_t i = 0; pocket && i < m_Ends.size(); ++i) {
            pocket = !OnSide(gate, side, m_TreeNode[static_cast<std::size_t>(m_Ends[i])]);
        }
        m_SideVerdict[r] = pocket ? kUndecided : kKeep;
    }
    if (m_SideVerdict[r] != kUndecided) return false;
    const Gate& g = m_Gates[static_cast<std::size_t>(gate)];
    for (int i = 0; i < g.length; ++i) {
        const std::uint16_t stamp = m_Stamp[static_cast<std::size_t>(g.first + i * g.step)];
        if (stamp != openStamp && stamp != closedStamp) return false;
    }
    for (std::int32_t i = g.rim[side]; i < g.rim[side + 1]; ++i) {
        m_Stamp[static_cast<std::size_t>(m_RimCells[static_cast<std::size_t>(i)])] = closedStamp;
    }
    m_SideVerdict[r] = kLeftOut;
    ++m_LastPocketsLeftOut;
    return true;
}
