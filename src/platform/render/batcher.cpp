#include "platform/render/batcher.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dg {

namespace {
bool SameKey(const DrawCommand& a, const DrawCommand& b) {
    return a.texture == b.texture && a.material == b.material && a.repeat == b.repeat &&
           a.hasClip == b.hasClip &&
           (!a.hasClip ||
            (a.clipX == b.clipX && a.clipY == b.clipY && a.clipW == b.clipW && a.clipH == b.clipH));
}

struct Bounds {
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -std::numeric_limits<float>::max(), y1 = x1;
    void Add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void Add(const Bounds& b) {
        Add(b.x0, b.y0);
        Add(b.x1, b.y1);
    }
};

bool Overlap(const Bounds& a, const Bounds& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Whether the box's corners all lie past one edge of the clip rectangle.
bool OutsideView(const Bounds& b, const Mat4& view) {
    bool left = true, right = true, below = true, above = true;
    for (Vec2 p : {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x0, b.y1}, Vec2{b.x1, b.y1}}) {
        float o[4];
        view.Apply({p.x, p.y, 0}, o);
        left = left && o[0] < -o[3];
        right = right && o[0] > o[3];
        below = below && o[1] < -o[3];
        above = above && o[1] > o[3];
    }
    return left || right || below || above;
}

Bounds BoundsOf(const DrawList& list, const DrawCommand& c) {
    Bounds b;
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    for (uint32_t k = c.firstIndex; k < c.firstIndex + c.indexCount; ++k) {
        const DrawVertex& v = vertices[indices[k]];
        b.Add(v.x, v.y);
    }
    return b;
}

struct Item {
    uint32_t command;
    int level = 0;
    int key = 0;
};

// Cells over the group's bounds. A cell lists the items drawn into it and
// tests their bounds exactly; once it holds too many (thousands of skid
// marks in one place) it only keeps a summary: the highest level drawn into
// it with its key, and the highest level of any other key. The summary
// treats everything in the cell as overlapping, which can only cost a
// batch, never a wrong picture.
constexpr int kGrid = 32;
constexpr size_t kExactItems = 48;
struct Cell {
    int top = -1, topKey = -1;
    int other = -1;  // highest level whose key differs from topKey
    bool summaryOnly = false;
    std::vector<uint32_t> items;

    int SummaryLevelFor(int key) const {
        if (top < 0) return 0;
        if (key != topKey) return top + 1;
        return std::max(top, other + 1);
    }
    void Put(uint32_t item, int level, int key) {
        if (level > top) {
            if (key != topKey) other = std::max(other, top);
            top = level;
            topKey = key;
        } else if (key != topKey) {
            other = std::max(other, level);
        }
        if (summaryOnly) return;
        items.push_back(item);
        if (items.size() > kExactItems) {
            summaryOnly = true;
            items.clear();
        }
    }
};

// Gives each command of one space (in sorted order) the lowest level that
// keeps it above everything it overlaps: the same level as an overlapped
// command with its key, one more than one with another key.
void Level(std::vector<Item>& items, const std::vector<Bounds>& bounds) {
    Bounds all;
    for (size_t i = 0; i < items.size(); ++i) all.Add(bounds[i]);
    float w = std::max(all.x1 - all.x0, 1e-6f), h = std::max(all.y1 - all.y0, 1e-6f);
    // Kept between frames: the game draws one frame at a time on one thread.
    static thread_local std::vector<Cell> cells;
    static thread_local std::vector<uint32_t> seen;  // the item that last tested it
    cells.resize(kGrid * kGrid);
    for (Cell& c : cells) {
        c.top = c.topKey = c.other = -1;
        c.summaryOnly = false;
        c.items.clear();
    }
    seen.assign(items.size(), UINT32_MAX);
    auto cellX = [&](float x) {
        return std::clamp(static_cast<int>((x - all.x0) / w * kGrid), 0, kGrid - 1);
    };
    auto cellY = [&](float y) {
        return std::clamp(static_cast<int>((y - all.y0) / h * kGrid), 0, kGrid - 1);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Bounds& b = bounds[i];
        int key = items[i].key;
        int cx0 = cellX(b.x0), cx1 = cellX(b.x1), cy0 = cellY(b.y0), cy1 = cellY(b.y1);
        int level = 0;
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) {
                const Cell& cell = cells[y * kGrid + x];
                if (cell.summaryOnly) {
                    level = std::max(level, cell.SummaryLevelFor(key));
                    continue;
                }
                for (uint32_t j : cell.items) {
                    if (seen[j] == i) continue;
                    seen[j] = static_cast<uint32_t>(i);
                    if (Overlap(bounds[j], b))
                        level = std::max(level, items[j].level + (items[j].key != key ? 1 : 0));
                }
            }
        items[i].level = level;
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                cells[y * kGrid + x].Put(static_cast<uint32_t>(i), level, key);
    }
}
}  // namespace

void BuildBatches(const DrawList& list, BatchedFrame& out, bool reorderWorld, const Mat4* worldView,
                  const Mat4* screenView) {
    out.indices.clear();
    out.batches.clear();
    const auto& commands = list.commands();
    const auto& indices = list.indices();
    std::vector<uint32_t> order = list.SortedOrder();

    // Distinct keys in first-seen order; bounds of world commands, which
    // the view test and the levelling read.
    std::vector<uint32_t> keyOwners;
    std::vector<Item> items;
    std::vector<Bounds> bounds;
    items.reserve(order.size());
    bounds.reserve(order.size());
    for (uint32_t pos = 0; pos < order.size(); ++pos) {
        const DrawCommand& c = commands[order[pos]];
        if (c.indexCount == 0) continue;
        Bounds b;
        if (c.space == DrawSpace::World && (worldView || reorderWorld)) {
            b = BoundsOf(list, c);
            if (worldView && OutsideView(b, *worldView)) continue;
        } else if (c.space == DrawSpace::Screen) {
            b = BoundsOf(list, c);
            if (screenView && OutsideView(b, *screenView)) continue;
        }
        int key = -1;
        for (size_t k = 0; k < keyOwners.size(); ++k)
            if (SameKey(commands[keyOwners[k]], c)) {
                key = static_cast<int>(k);
                break;
            }
        if (key < 0) {
            key = static_cast<int>(keyOwners.size());
            keyOwners.push_back(order[pos]);
        }
        items.push_back({order[pos], 0, key});
        bounds.push_back(b);
    }

    // World items come first in the sorted order; level each space on its own.
    auto screenBegin = std::find_if(items.begin(), items.end(), [&](const Item& it) {
        return commands[it.command].space == DrawSpace::Screen;
    });
    auto levelRange = [&](size_t begin, size_t end) {
        if (begin == end) return;
        std::vector<Item> group(items.begin() + static_cast<std::ptrdiff_t>(begin),
                                items.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<Bounds> groupBounds(bounds.begin() + static_cast<std::ptrdiff_t>(begin),
                                        bounds.begin() + static_cast<std::ptrdiff_t>(end));
        Level(group, groupBounds);
        std::stable_sort(group.begin(), group.end(), [](const Item& a, const Item& b) {
            if (a.level != b.level) return a.level < b.level;
            return a.key < b.key;
        });
        std::copy(group.begin(), group.end(), items.begin() + static_cast<std::ptrdiff_t>(begin));
    };
    const auto screenAt = static_cast<size_t>(screenBegin - items.begin());
    if (reorderWorld) levelRange(0, screenAt);
    levelRange(screenAt, items.size());

    const DrawCommand* prev = nullptr;
    for (const Item& it : items) {
        const DrawCommand& c = commands[it.command];
        if (!prev || prev->space != c.space || !SameKey(*prev, c)) {
            out.batches.push_back({it.command, static_cast<uint32_t>(out.indices.size()), 0});
        }
        out.indices.insert(out.indices.end(), indices.begin() + c.firstIndex,
                           indices.begin() + c.firstIndex + c.indexCount);
        out.batches.back().indexCount += c.indexCount;
        out.batches.back().opaqueVertices = out.batches.back().opaqueVertices && c.opaqueVertices;
        prev = &c;
    }
}

}  // namespace dg
