// The walkability grid of a match map and the A* search over it. One Node per cell of the
// walkable layer's bounds, column-major; walkability is asked of the owner through a callback so
// that the grid does not depend on how the owner decides it.
//
// Searches use integer octile costs (10 straight, 14 diagonal, the same function as heuristic)
// and fall back to the explored node nearest the goal. Ties between open nodes go to the lower f,
// then the lower h, then the node first put in the open set; the routes and expansion counts are
// those of the plain list search node for node.
//
// Costs: the open set is a ring of buckets by f, each sorted once when it comes up, its entries
// one word each, and the per-search state sits in flat arrays stamped with a search generation,
// so starting a search is O(1) and it allocates only the returned path (the open set's storage
// grows only when a search needs more than any before it). The nodes' own cost fields and parent
// stay 0 and none: the search keeps its state apart, walkability included (a byte per cell copied
// from the nodes on every update). Those arrays have a border of blocked cells around the grid, so
// a neighbour is an index plus a fixed offset with no test against the edges.
//
// A goal that is cut off would make the search expand the whole region of the start. The grid
// therefore labels its connected regions (again, in O(cells), at the first search after a
// refresh changed a cell), so a search knows from the start whether its goal can be reached;
// when not, it stops as soon as its answer is settled and reports the region's size as its
// expansions. Such a search also leaves out the dead ends it cannot need: the grid finds narrow
// straight passages that split a region in two (anew after a refresh, once the cut-off searches
// since have done enough work to pay for it), and once every cell of one has been entered, the
// side away from the start, holding none of the cells the answer may end on, is not expanded.
// Nothing that side would do can reach the answer: a walled straight run is the shortest way
// between any two of its cells, so a route out of that side and back costs more, and every
// cell of the run already has its place in the order of first entry (Passages.cpp).
// Walkability written straight into a node is honoured too: such writes are counted
// (WalkableFlag), and a search that sees the count moved takes the copy and the labels anew
// first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "PathFinding/Node.h"
#include "platform/Math.h"

class PathFinding {
public:
    // Nodes by [column][row]; column = cell x - offset x, row = cell y - offset y.
    template <class T>
    class GridView {
    public:
        GridView(T* nodes, int width, int height)
            : m_Nodes(nodes), m_Width(width), m_Height(height) {}
        std::span<T> operator[](int column) const {
            return {m_Nodes + static_cast<std::size_t>(column) * m_Height,
                    static_cast<std::size_t>(m_Height)};
        }
        int Width() const { return m_Width; }
        int Height() const { return m_Height; }
        // All nodes, column by column.
        T* begin() const { return m_Nodes; }
        T* end() const { return m_Nodes + static_cast<std::size_t>(m_Width) * m_Height; }

    private:
        T* m_Nodes;
        int m_Width;
        int m_Height;
    };

    // cellBounds and cellSize are the walkable layer's; canWalkAtTile is asked once per cell
    // now and again on every update. An empty callback makes every cell blocked.
    PathFinding(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                std::function<bool(cf::IntVec3)> canWalkAtTile);
    // Walkability of every cell of an area at once, row by row (y outer, x inner, one entry per
    // cell, non-zero walkable): exactly what canWalkAtTile answers cell by cell, from an owner
    // that can answer a block for less. Used, when given, for the grid and every update.
    using AreaWalkability =
        std::function<void(cf::CellBounds area, std::vector<std::uint8_t>& out)>;
    PathFinding(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                std::function<bool(cf::IntVec3)> canWalkAtTile, AreaWalkability canWalkInArea);
    // Others hold pointers to the nodes; a copy would silently detach them.
    PathFinding(const PathFinding&) = delete;
    PathFinding& operator=(const PathFinding&) = delete;
    PathFinding(PathFinding&&) = default;
    PathFinding& operator=(PathFinding&&) = default;

    GridView<Node> Grid();
    GridView<const Node> Grid() const;

    // The node under a world point, or nullptr outside the grid.
    Node* FindNode(cf::Vector3 position);
    // Steps from the node after start's to end's node, or to the explored node nearest it when
    // end cannot be reached. Empty when there is no step to take or a point is outside the grid.
    // The start node is used even when it is blocked, so a unit can leave a blocked cell.
    std::vector<Node*> FindPath(cf::Vector3 start, cf::Vector3 end);
    bool CanReachDestination(cf::Vector3 start, cf::Vector3 end);
    // Re-asks walkability for the cells of the area that lie inside the grid.
    void UpdateNodesInArea(cf::IntVec3 start, int width, int height);
    void UpdateNodesOverMap();

    // Nodes the last search took from the open set and expanded, as the plain search counts
    // them: one cut short on a cut-off goal reports the whole region it would have expanded.
    int LastExpansions() const { return m_LastExpansions; }
    // Dead ends the last search left out (see above); only cut-off searches leave any out.
    int LastPocketsLeftOut() const { return m_LastPocketsLeftOut; }
    // Both are 0 between searches.
    int OpenListCount() const;
    int CloseListCount() const { return m_CloseListCount; }

private:
    // The open set: a ring of buckets by f, each ordered by (h, first entry) when its turn comes.
    static constexpr int kRing = 32;
    // An entry in one word, ordered as the search takes them (lowest first): h in the high bits,
    // then the order of the node's first entry into the open set, then the node's bordered
    // index where the grid leaves room for it (any grid up to about 4,000 x 4,000 cells); on
    // larger grids the node is found from that order instead (m_SeqNode). Eight bytes instead
    // of sixteen halve what sorting a bucket moves.
    using OpenEntry = std::uint64_t;
    // A cell's state against the current search's generation (kept apart, m_Stamp, as the
    // search reads it for every neighbour): older means untouched, equal means open, +1 closed;
    // a blocked cell (the border included) holds kBlocked, above every generation, so one test
    // rules out closed and blocked neighbours. Saves clearing anything between searches.
    static constexpr std::uint16_t kBlocked = UINT16_MAX;
    struct Link {
        std::int32_t parent;  // bordered cell index, -1 for none
        std::int32_t pos;     // index in its bucket while that bucket is unsorted
    };
    // A bucket's entries; its storage only grows and is kept from search to search.
    struct OpenBucket {
        std::unique_ptr<OpenEntry[]> entries;
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
        void Push(OpenEntry entry) {
            if (size == capacity) Grow();
            entries[size++] = entry;
        }
        void Grow();
    };
    struct SearchResult {
        bool reached;
        std::int32_t best;
    };
    struct Region {
        bool reachesGoal;
        int size;     // cells, the start included
        int nearest;  // lowest distance to the goal of a cell other than the start
    };
    // The regions a search from a cell may enter: the cell's own, or for a blocked cell those of
    // its walkable neighbours.
    struct StartRegions {
        std::array<std::int32_t, 8> labels;
        int count;
        bool Has(std::int32_t label) const {
            for (int i = 0; i < count; ++i)
                if (labels[static_cast<std::size_t>(i)] == label) return true;
            return false;
        }
    };

    void InitiaizeGrid(cf::IntVec3 offset);
    bool AskWalkable(const Node& node) const;
    // The owner's answers for the area into m_AreaAnswers; false when there are none to use.
    bool AskOwnerForArea(cf::CellBounds area);
    // Re-asks the cells [column0, column1) x [row0, row1); true when any of them changed.
    bool AskArea(int column0, int column1, int row0, int row1);
    std::int32_t CellToIndex(cf::Vector3 position) const;
    // Indices of the bordered search arrays against those of the nodes.
    std::int32_t Bordered(std::int32_t node) const {
        return node + m_Height + 3 + 2 * (node / m_Height);
    }
    std::int32_t Unbordered(std::int32_t cell) const {
        const std::int32_t column = cell / m_Stride;
        return (column - 1) * m_Height + (cell - column * m_Stride) - 1;
    }
    void SetWalkable(std::size_t node, bool walkable) {
        m_Grid[node].IsWalkable.SetByGrid(walkable);
        const auto cell = static_cast<std::size_t>(Bordered(static_cast<std::int32_t>(node)));
        m_Walkable[cell] = walkable ? 1 : 0;
        m_Stamp[cell] = walkable ? std::uint16_t{0} : kBlocked;
    }
    // Takes the copy of the walkability anew when a node was written straight since.
    void FollowStraightWrites();
    // Bordered indices from here on. reachOnly: stop as soon as the goal is known to be cut off.
    SearchResult Search(std::int32_t start, std::int32_t goal, bool reachOnly);
    Region FloodRegion(std::int32_t start, std::int32_t goal);
    // Whether the goal lies outside every region the start may enter; if so, the size of what a
    // full search would expand and the lowest distance to the goal it would reach.
    bool GoalCutOff(std::int32_t start, std::int32_t goal, int startDistance, int* regionSize,
                    int* finalDistance);
    StartRegions RegionsFrom(std::int32_t start) const;
    bool InRegions(const StartRegions& regions, std::int32_t goal) const;
    void LabelRegions();
    // Breadth-first from seed over the search's moves, into the unlabelled cells `enter`
    // accepts, giving each `label`; returns how many cells it labelled.
    template <class Enter>
    std::size_t FloodLabel(std::int32_t seed, std::int32_t label, std::vector<std::int32_t>& labels,
                           Enter&& enter) {
        std::size_t head = 0;
        std::size_t tail = 0;
        m_FloodQueue[tail++] = seed;
        labels[static_cast<std::size_t>(seed)] = label;
        while (head < tail) {
            FindNodeNeighbors(m_FloodQueue[head++], [&](std::int32_t n, int) {
                std::int32_t& l = labels[static_cast<std::size_t>(n)];
                if (l >= 0 || !enter(n)) return;
                l = label;
                m_FloodQueue[tail++] = n;
            });
        }
        return tail;
    }
    // Lowest distance to the goal of a cell in the regions other than the start, looking outward
    // from the goal ring by ring; -1 when that would cost more than `budget` cells.
    // The cells at that lowest distance go to m_Ends (up to kMaxEnds; m_EndsOverflow past it).
    int NearestInRegions(const StartRegions& regions, std::int32_t start, std::int32_t goal,
                         long long budget);
    // Keeps the cells nearest the goal seen so far in m_Ends.
    void NoteEnd(std::int32_t cell, int distance, int* nearest);
    // The narrow passages: m_Gates, m_TreeNode and the rest below, from the current labels.
    void FindPassages();
    // Whether the pocket behind rim (a gate's side, 2 * gate + side) is left out now that the
    // search takes one of its rim cells; if so the rim is closed.
    bool LeavePocketOut(std::int32_t rim, std::uint16_t openStamp, std::uint16_t closedStamp,
                        std::int32_t startNode);
    // Whether a cell of tree node `node` lies on `side` of gate g (0: its child's subtree).
    bool OnSide(std::int32_t gate, int side, std::int32_t node) const;
    void ResetNode();
    // Takes the open node of lowest (f, h, first entry) out of the open set; -1 when none is
    // left.
    std::int32_t TakeLowestFCostNode();
    // Takes an open node out of its (unsorted) bucket; returns the order of its first entry.
    std::uint32_t TakeOutOfOpenList(std::int32_t node, int fCost);
    // Highest first, when the bucket becomes the lowest: by rank up to kRankSortLimit entries.
    static constexpr std::uint32_t kRankSortLimit = 24;
    static void SortBucket(OpenBucket& bucket);
    // Orders the entries from `from` on of the lowest bucket (those one expansion put there).
    void SortLowestBucketTail(std::uint32_t from);
    OpenEntry Entry(int hCost, std::uint32_t seq, std::int32_t node) const {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hCost)) << m_HShift) |
               (static_cast<std::uint64_t>(seq) << m_SeqShift) |
               (m_NodeInEntry ? static_cast<std::uint64_t>(node) : 0);
    }
    std::uint32_t EntrySeq(OpenEntry entry) const {
        return static_cast<std::uint32_t>((entry >> m_SeqShift) & m_SeqMask);
    }
    std::int32_t EntryNode(OpenEntry entry) const {
        return m_NodeInEntry ? static_cast<std::int32_t>(entry & m_NodeMask)
                             : m_SeqNode[static_cast<std::size_t>(EntrySeq(entry))];
    }
    // Only grids too large for the node in the entry keep m_SeqNode.
    void NoteSeq(std::uint32_t seq, std::int32_t node) {
        if (!m_NodeInEntry) m_SeqNode[static_cast<std::size_t>(seq)] = node;
    }
    // Whether the node fits in the entry, and the shifts that place the entry's fields.
    void ChooseEntryLayout();
    std::vector<Node*> RetracePath(std::int32_t start, std::int32_t end);
    // Neighbour k of a bordered cell is the cell plus m_Offset[k], in the fixed neighbour order;
    // its column and row differ by kStep[k].
    static constexpr int kStep[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                        {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    template <class Visit>
    void FindNodeNeighbors(std::int32_t cell, Visit&& visit) const {
        for (int k = 0; k < 8; ++k) visit(cell + m_Offset[static_cast<std::size_t>(k)], k);
    }
    static int Distance(int dx, int dy);
    // A bordered cell's column by a multiplication instead of a division (every expansion needs
    // it); exact for every bordered index (see the constructor).
    int ColumnOf(std::int32_t cell) const {
        return static_cast<int>((static_cast<std::uint64_t>(cell) * m_StrideInverse) >>
                                m_ColumnShift);
    }
    std::uint64_t m_StrideInverse = 1;
    int m_ColumnShift = 0;

    std::vector<Node> m_Grid;
    std::function<bool(cf::IntVec3)> m_CanWalkAtTile;
    AreaWalkability m_CanWalkInArea;
    std::vector<std::uint8_t> m_AreaAnswers;
    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 2;  // cells per column of the bordered arrays
    std::array<std::int32_t, 8> m_Offset{};
    cf::IntVec3 m_GridOffset;
    cf::Vector3 m_CellSize;
    std::array<OpenBucket, kRing> m_OpenList;
    bool m_NodeInEntry = true;
    int m_HShift = 32;
    int m_SeqShift = 0;
    std::uint64_t m_SeqMask = UINT32_MAX;
    std::uint64_t m_NodeMask = 0;
    std::vector<std::int32_t> m_SeqNode;
    int m_CloseListCount = 0;

    std::uint32_t m_OpenMask = 0;      // bit i clear: bucket i holds no entry
    int m_LowestF = 0;                 // f of the lowest bucket in use
    std::vector<std::int32_t> m_Cost;  // g of an open or closed cell
    std::vector<Link> m_Link;
    // Two bytes a cell, so the stamps of a large map stay in the nearer caches; they start over
    // every 32,766 searches.
    std::vector<std::uint16_t> m_Stamp;
    std::uint32_t m_Generation = 0;
    std::uint32_t m_NextSeq = 0;
    int m_LastExpansions = 0;

    std::vector<std::uint32_t> m_FloodStamp;
    std::vector<std::int32_t> m_FloodQueue;
    std::uint32_t m_FloodGeneration = 0;

    // Per bordered cell: its region, or -1 for a blocked cell (as of the labelling).
    std::vector<std::int32_t> m_Region;
    std::vector<std::int32_t> m_RegionSize;
    bool m_RegionsStale = true;
    // Walkability as the labels and the stamps are made from: the nodes' own, copied on every
    // update (a byte per cell instead of a node's 40), and the count of straight writes it
    // follows.
    std::vector<std::uint8_t> m_Walkable;
    std::uint64_t m_SeenWrites = 0;

    // Cells a cut-off search may end on: those of its regions nearest the goal, start aside.
    static constexpr std::size_t kMaxEnds = 64;
    std::vector<std::int32_t> m_Ends;
    bool m_EndsOverflow = false;

    // Narrow passages ("gates"): maximal straight runs of at most kGateWidth walkable cells
    // between two blocked ones, at least three cells from one another, each splitting its region
    // in two. The cells of a region apart from its gates form rooms; rooms and gates make a tree
    // (m_TreeNode per bordered cell, -1 blocked), numbered in depth-first order: node i's
    // subtree is the nodes [i, m_SubtreeEnd[i]).
    static constexpr int kGateWidth = 8;
    static constexpr int kGateSpacing = 4;
    // Smaller regions are searched whole: finding the passages would cost more than it saves.
    static constexpr int kPassageMinRegion = 1024;
    struct Gate {
        std::int32_t first;  // its cells: first + i * step for i < length
        std::int32_t step;
        std::int32_t length;
        std::int32_t node;    // its tree node
        std::int32_t child;   // the tree node of the room below it
        std::int32_t rim[3];  // m_RimCells [rim[s], rim[s + 1]): side s's cells next to it
    };
    std::vector<Gate> m_Gates;
    std::vector<std::int32_t> m_RimCells;
    std::vector<std::int32_t> m_Rim;  // per bordered cell: 2 * gate + side, or -1
    // A bit per bordered cell for m_Rim >= 0: what the search reads for every node it takes.
    std::vector<std::uint64_t> m_RimBits;
    std::vector<std::int32_t> m_TreeNode;
    std::vector<std::int32_t> m_SubtreeEnd;
    bool m_PassagesStale = true;
    long long m_CutOffWork = 0;  // nodes cut-off searches expanded since the labels
    // Per gate side, the search that last looked at it and what it found.
    std::vector<std::uint32_t> m_SideSeen;
    std::vector<std::uint8_t> m_SideVerdict;
    std::uint32_t m_SearchSerial = 0;
    int m_LastPocketsLeftOut = 0;
};
