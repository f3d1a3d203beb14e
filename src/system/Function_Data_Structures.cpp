/*
 * Implements the script functions for stacks, queues, lists, maps, priority queues and grids, and
 * hands them out as a table from name to handler. Every structure lives in a per-kind id table
 * inside System().dataStructures. Handlers turn argument 0 into a structure through Named, which
 * reports a runtime error and yields null for an unknown id; the handler then returns and leaves
 * result as it was. The handlers that all kinds share come from the Common template, which a
 * pointer to member binds to one table. Value comparisons read the shared precision set by
 * ds_set_precision, and grid handlers walk clipped rectangles and disks through visitor callbacks.
 */
#include "system/Function_Data_Structures.h"

#include "data/Support_Stream.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "system/System_State.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

// Fetched anew on every call, so handlers always work on the tables of the current System().
RDataStructures& DataStructures() {
    return System().dataStructures;
}

namespace {

constexpr const char* kNoStructure = "Data structure with index does not exist.";
constexpr const char* kGridTooLarge = "Data structure grid is too large.";

// Read at each call, so a later ds_set_precision applies to every following search, sort and map
// lookup.
double Precision() {
    return DataStructures().precision;
}

// The structure named by argument i, or null after the error.
template <class T> T* Named(const CDS_Table<T>& table, const RValue* a, int i) {
    // The id comes through ArgInt. Callers test only the returned pointer, so after the error they
    // return without touching result.
    T* ds = table.Get(ArgInt(a, i));
    if (!ds) ReportRuntimeError(kNoStructure, false);
    return ds;
}

CDS_Stack* Stack(const RValue* a) {
    return Named(DataStructures().stacks, a, 0);
}
CDS_Queue* Queue(const RValue* a) {
    return Named(DataStructures().queues, a, 0);
}
CDS_List* List(const RValue* a) {
    return Named(DataStructures().lists, a, 0);
}
CDS_Map* Map(const RValue* a) {
    return Named(DataStructures().maps, a, 0);
}
CDS_Priority* Priority(const RValue* a) {
    return Named(DataStructures().priorities, a, 0);
}
// Takes an argument index so the grid-region handlers can look up the source grid from argument 1.
CDS_Grid* Grid(const RValue* a, int i = 0) {
    return Named(DataStructures().grids, a, i);
}

// Serializes a structure through its own Write into a CStream and returns that stream as hex text
// via StreamToHex.
std::string Text(const auto& ds) {
    CStream s;
    ds.Write(s);
    return StreamToHex(s);
}

// The handlers every kind has alike: create, destroy, clear, copy, size, empty.
template <class T, CDS_Table<T> RDataStructures::*table> struct Common {
    // Goes through DataStructures() on each use instead of keeping a reference to a table.
    static CDS_Table<T>& Table() { return DataStructures().*table; }
    static void Create(CInstance*, CInstance*, int, RValue& result, RValue*) {
        // The new id goes back to the script as a real.
        result.SetReal(Table().Create());
    }
    static void Destroy(CInstance*, CInstance*, int, RValue&, RValue* a) {
        // Looking the id up through Named first makes an unknown id report the error before
        // Destroy is reached.
        if (Named(Table(), a, 0)) Table().Destroy(ArgInt(a, 0));
    }
    static void Clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
        if (T* ds = Named(Table(), a, 0)) ds->Clear();
    }
    static void Copy(CInstance*, CInstance*, int, RValue&, RValue* a) {
        // The source is looked up only when the destination exists, so one bad call reports at
        // most one error. Copying a structure onto itself is skipped, and the copy uses T's own
        // assignment.
        T* ds = Named(Table(), a, 0);
        T* source = ds ? Named(Table(), a, 1) : nullptr;
        if (ds && source && ds != source) *ds = *source;
    }
    static void Size(CInstance*, CInstance*, int, RValue& result, RValue* a) {
        if (T* ds = Named(Table(), a, 0)) result.SetReal(ds->Size());
    }
    static void Empty(CInstance*, CInstance*, int, RValue& result, RValue* a) {
        // Answers 1 for an empty structure and 0 otherwise.
        if (T* ds = Named(Table(), a, 0)) result.SetReal(ds->Size() == 0 ? 1 : 0);
    }
    static void Write(CInstance*, CInstance*, int, RValue& result, RValue* a) {
        if (T* ds = Named(Table(), a, 0)) result.SetString(Text(*ds));
    }
};

using StackFns = Common<CDS_Stack, &RDataStructures::stacks>;
using QueueFns = Common<CDS_Queue, &RDataStructures::queues>;
using ListFns = Common<CDS_List, &RDataStructures::lists>;
using MapFns = Common<CDS_Map, &RDataStructures::maps>;
using PriorityFns = Common<CDS_Priority, &RDataStructures::priorities>;
using GridFns = Common<CDS_Grid, &RDataStructures::grids>;

void F_ds_set_precision(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Stored as the absolute value, so -0.01 and 0.01 set the same precision.
    DataStructures().precision = std::fabs(ArgReal(a, 0));
}

// ---- stacks ----

void F_ds_stack_push(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The argument is pushed as given, whether it holds a real or a string.
    if (CDS_Stack* s = Stack(a)) s->Push(a[1]);
}
void F_ds_stack_pop(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Stack* s = Stack(a)) result = s->Pop();
}
void F_ds_stack_top(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Stack* s = Stack(a)) result = s->Top();
}
void F_ds_stack_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Stack* s = Stack(a)) s->Read(a[1].Str());
}

// ---- queues ----

void F_ds_queue_enqueue(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Queue* q = Queue(a)) q->Enqueue(a[1]);
}
void F_ds_queue_dequeue(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Queue* q = Queue(a)) result = q->Dequeue();
}
void F_ds_queue_head(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Queue* q = Queue(a)) result = q->Head();
}
void F_ds_queue_tail(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Queue* q = Queue(a)) result = q->Tail();
}
void F_ds_queue_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Queue* q = Queue(a)) q->Read(a[1].Str());
}

// ---- lists ----

void F_ds_list_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_List* l = List(a)) l->Add(a[1]);
}
void F_ds_list_insert(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 1 is the position and argument 2 the value.
    if (CDS_List* l = List(a)) l->Insert(ArgInt(a, 1), a[2]);
}
void F_ds_list_replace(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_List* l = List(a)) l->Replace(ArgInt(a, 1), a[2]);
}
void F_ds_list_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_List* l = List(a)) l->Delete(ArgInt(a, 1));
}
void F_ds_list_find_index(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The search gets the shared precision along with the value sought.
    if (CDS_List* l = List(a)) result.SetReal(l->FindIndex(a[1], Precision()));
}
void F_ds_list_find_value(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_List* l = List(a)) result = l->FindValue(ArgInt(a, 1));
}
void F_ds_list_sort(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 1 is read as a flag and passed to the sort together with the shared precision.
    if (CDS_List* l = List(a)) l->Sort(ArgFlag(a, 1), Precision());
}
void F_ds_list_shuffle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_List* l = List(a)) l->Shuffle();
}
void F_ds_list_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_List* l = List(a)) l->Read(a[1].Str());
}

// ---- maps ----

void F_ds_map_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 1 is the key and argument 2 the value; the shared precision goes to Add as well.
    if (CDS_Map* m = Map(a)) m->Add(a[1], a[2], Precision());
}
void F_ds_map_replace(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Only an existing key has its value replaced, in place, through the pointer Find returns. A
    // missing key adds nothing.
    if (CDS_Map* m = Map(a))
        if (RValue* v = m->Find(a[1], Precision())) *v = a[2];
}
void F_ds_map_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Map* m = Map(a)) m->Delete(a[1], Precision());
}
void F_ds_map_exists(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Answers 1 or 0 from whether Find locates the key.
    if (CDS_Map* m = Map(a)) result.SetReal(m->Find(a[1], Precision()) ? 1 : 0);
}
void F_ds_map_find_value(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // A missing key leaves result as it was rather than setting a default.
    if (CDS_Map* m = Map(a))
        if (RValue* v = m->Find(a[1], Precision())) result = *v;
}
void F_ds_map_find_previous(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Previous and Next answer a key pointer; a null answer leaves result unchanged.
    if (CDS_Map* m = Map(a))
        if (const RValue* k = m->Previous(a[1], Precision())) result = *k;
}
void F_ds_map_find_next(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Map* m = Map(a))
        if (const RValue* k = m->Next(a[1], Precision())) result = *k;
}
void F_ds_map_find_first(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // A null answer from First or Last likewise leaves result unchanged.
    if (CDS_Map* m = Map(a))
        if (const RValue* k = m->First()) result = *k;
}
void F_ds_map_find_last(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Map* m = Map(a))
        if (const RValue* k = m->Last()) result = *k;
}
void F_ds_map_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Map* m = Map(a)) m->Read(a[1].Str());
}

// ---- priority queues ----

void F_ds_priority_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Priority* p = Priority(a)) p->Add(a[1], a[2]);
}
void F_ds_priority_change_priority(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CDS_Priority* p = Priority(a);
    if (!p) return;
    // The entry is located by value with the shared precision. A negative index means no match,
    // and then the call does nothing.
    const int32_t i = p->FindValue(a[1], Precision());
    if (i >= 0) p->ChangePriority(i, a[2]);
}
void F_ds_priority_find_priority(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Priority* p = Priority(a);
    if (!p) return;
    const int32_t i = p->FindValue(a[1], Precision());
    // Result receives the priority of the entry whose value matched, not the value itself.
    if (i >= 0) result = p->PriorityAt(i);
}
void F_ds_priority_delete_value(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CDS_Priority* p = Priority(a);
    if (!p) return;
    const int32_t i = p->FindValue(a[1], Precision());
    if (i >= 0) p->Remove(i);
}
// One body serves find_max, find_min, delete_max and delete_min. kMax picks which end is taken,
// and kDelete whether that entry is removed.
template <bool kMax, bool kDelete>
void F_ds_priority_extreme(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Priority* p = Priority(a);
    if (!p) return;
    const int32_t i = kMax ? p->MaxIndex(Precision()) : p->MinIndex(Precision());
    if (i < 0) return;
    // The value is copied into result before Remove, so it is read while the entry still exists.
    result = p->ValueAt(i);
    if (kDelete) p->Remove(i);
}
void F_ds_priority_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Priority* p = Priority(a)) p->Read(a[1].Str());
}

// ---- grids ----

// The cells of a rectangle, both corners included, clipped to the grid.
struct RRect {
    // Bounds are inclusive. After clipping, x0 > x1 or y0 > y1 marks an empty rectangle, and the
    // loops then run zero times.
    int32_t x0, x1, y0, y1;
};
// Corners may come in either order, because min and max sort them before clipping. Example on a 10
// × 5 grid with corners (12, 3) and (-2, 1): x runs 0 .. 9 and y runs 1 .. 3. Two corners both at
// x 15 give x0 15 and x1 9, which visits nothing.
RRect Rectangle(const CDS_Grid& g, const RValue* a, int first) {
    const int32_t x1 = ArgInt(a, first), y1 = ArgInt(a, first + 1);
    const int32_t x2 = ArgInt(a, first + 2), y2 = ArgInt(a, first + 3);
    return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), g.Width() - 1),
            std::max(std::min(y1, y2), 0), std::min(std::max(y1, y2), g.Height() - 1)};
}

// Visits the cells of the rectangle, x outer, y inner; `visit` answers false to stop.
template <class F> void ForRect(CDS_Grid& g, const RRect& r, F visit) {
    // Returning false from visit ends the whole walk, not only the current column.
    for (int32_t x = r.x0; x <= r.x1; ++x)
        for (int32_t y = r.y0; y <= r.y1; ++y)
            if (!visit(x, y, g.Cell(x, y))) return;
}

// The same for the cells of a disk: centre and radius as given, not rounded.
template <class F> void ForDisk(CDS_Grid& g, const RValue* a, int first, F visit) {
    // A cell is taken by its integer coordinates when its distance to the centre is at most r.
    // Example: centre (2.5, 2.5) with radius 1 scans x and y over 1 .. 4 and keeps the four cells
    // (2, 2), (2, 3), (3, 2) and (3, 3), each at squared distance 0.5.
    const double xm = ArgReal(a, first), ym = ArgReal(a, first + 1), r = ArgReal(a, first + 2);
    const double xl = std::max(std::floor(xm - r), 0.0);
    const double xh = std::min(std::ceil(xm + r), double(g.Width() - 1));
    const double yl = std::max(std::floor(ym - r), 0.0);
    const double yh = std::min(std::ceil(ym + r), double(g.Height() - 1));
    // Written as a negated test so that NaN arguments also stop here. It also catches a negative
    // radius and a disk lying wholly off the grid, and keeps the int32 casts below within the
    // grid.
    if (!(xl <= xh && yl <= yh)) return;
    for (int32_t x = int32_t(xl); x <= int32_t(xh); ++x)
        for (int32_t y = int32_t(yl); y <= int32_t(yh); ++y)
            if ((x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r)
                if (!visit(x, y, g.Cell(x, y))) return;
}

// Coordinates outside the grid are ignored with no error.
template <DSCombine kOp> void F_ds_grid_cell(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    const int32_t x = ArgInt(a, 1), y = ArgInt(a, 2);
    if (g->Inside(x, y)) g->Cell(x, y).Combine(kOp, a[3]);
}
// Arguments 1 .. 4 are the corners, and argument 5 is the value combined into every covered cell.
template <DSCombine kOp> void F_ds_grid_region(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Grid* g = Grid(a))
        ForRect(*g, Rectangle(*g, a, 1), [&](int32_t, int32_t, RGridCell& c) {
            c.Combine(kOp, a[5]);
            return true;
        });
}
// Arguments 1 .. 3 are the centre and radius, and argument 4 is the value.
template <DSCombine kOp> void F_ds_grid_disk(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Grid* g = Grid(a))
        ForDisk(*g, a, 1, [&](int32_t, int32_t, RGridCell& c) {
            c.Combine(kOp, a[4]);
            return true;
        });
}

// The source rectangle is clipped to the source and to where it lands in the destination;
// the walk runs against the shift, so a copy within one grid reads each cell before it
// overwrites it.
template <DSCombine kOp>
void F_ds_grid_grid_region(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 0 is the destination and argument 1 the source, and the two may be the same grid.
    // The source is looked up only when the destination exists.
    CDS_Grid* dst = Grid(a, 0);
    CDS_Grid* src = dst ? Grid(a, 1) : nullptr;
    if (!src) return;
    // Kept in 64 bits so the sums and differences below cannot overflow.
    const int64_t x1 = ArgInt(a, 2), y1 = ArgInt(a, 3), x2 = ArgInt(a, 4), y2 = ArgInt(a, 5);
    int64_t xpos = ArgInt(a, 6), ypos = ArgInt(a, 7);
    int64_t sx0 = std::max<int64_t>(std::min(x1, x2), 0);
    int64_t sx1 = std::min<int64_t>(std::max(x1, x2), src->Width() - 1);
    int64_t sy0 = std::max<int64_t>(std::min(y1, y2), 0);
    int64_t sy1 = std::min<int64_t>(std::max(y1, y2), src->Height() - 1);
    // A negative destination start drops that many source columns: xpos -2 moves sx0 right by 2
    // and lands the rest at column 0.
    if (xpos < 0) {
        sx0 -= xpos;
        xpos = 0;
    }
    if (ypos < 0) {
        sy0 -= ypos;
        ypos = 0;
    }
    // Trims the source so the copy ends at the destination's last column. Example: destination
    // width 5, source x 0 .. 9 and xpos 2 give sx1 = 4 + 0 - 2 = 2, so source columns 0 .. 2 land
    // on 2 .. 4.
    if (xpos + sx1 - sx0 > dst->Width() - 1) sx1 = dst->Width() - 1 + sx0 - xpos;
    if (ypos + sy1 - sy0 > dst->Height() - 1) sy1 = dst->Height() - 1 + sy0 - ypos;
    if (sx0 > sx1 || sy0 > sy1) return;
    // Example within one grid: copying x 0 .. 3 to xpos 1 makes xUp false. Sources 3, 2, 1 and 0
    // are then written to 4, 3, 2 and 1, so each cell is read before it is overwritten.
    const bool xUp = sx0 >= xpos, yUp = sy0 >= ypos;
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        const int64_t sx = xUp ? sx0 + i : sx1 - i;
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            const int64_t sy = yUp ? sy0 + j : sy1 - j;
            // The value is copied out before Combine, so the write cannot change what was just
            // read, even when source and destination are the same cell.
            const RValue v = src->Cell(int32_t(sx), int32_t(sy)).Value();
            dst->Cell(int32_t(xpos + sx - sx0), int32_t(ypos + sy - sy0)).Combine(kOp, v);
        }
    }
}

void F_ds_grid_create(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Table<CDS_Grid>& grids = DataStructures().grids;
    const int32_t id = grids.Create();
    // The grid is created empty and then sized. When Resize refuses the size, the new id is
    // destroyed so no unsized grid remains, and result is -1.
    if (!grids.Get(id)->Resize(ArgInt(a, 0), ArgInt(a, 1))) {
        grids.Destroy(id);
        ReportRuntimeError(kGridTooLarge, false);
        result.SetReal(-1);
        return;
    }
    result.SetReal(id);
}
void F_ds_grid_resize(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // A refused size is reported, and the call answers nothing.
    if (CDS_Grid* g = Grid(a))
        if (!g->Resize(ArgInt(a, 1), ArgInt(a, 2))) ReportRuntimeError(kGridTooLarge, false);
}
void F_ds_grid_width(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Grid* g = Grid(a)) result.SetReal(g->Width());
}
void F_ds_grid_height(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CDS_Grid* g = Grid(a)) result.SetReal(g->Height());
}
void F_ds_grid_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Grid* g = Grid(a)) g->Fill(a[1]);
}
void F_ds_grid_get(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    const int32_t x = ArgInt(a, 1), y = ArgInt(a, 2);
    // Coordinates outside the grid leave result unchanged rather than reporting an error.
    if (g->Inside(x, y)) result = g->Cell(x, y).Value();
}

// Sum, maximum, minimum and mean of the real cells covered.
enum class Aggregate { kSum, kMax, kMin, kMean };
// String cells are skipped. max and min start at -100000000 and 100000000, so when no real cell is
// covered the max and min answers are those starting values, and the sum and mean are 0.
struct RTally {
    double sum = 0, max = -100000000, min = 100000000;
    int64_t count = 0;
    bool operator()(int32_t, int32_t, const RGridCell& c) {
        if (c.isString) return true;
        sum += c.real;
        max = std::max(max, c.real);
        min = std::min(min, c.real);
        ++count;
        return true;
    }
    double Result(Aggregate kind) const {
        switch (kind) {
        case Aggregate::kSum:
            return sum;
        case Aggregate::kMax:
            return max;
        case Aggregate::kMin:
            return min;
        case Aggregate::kMean:
            return count ? sum / double(count) : 0;
        }
        return 0;
    }
};
template <Aggregate kKind>
void F_ds_grid_get_rect(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    RTally t;
    ForRect(*g, Rectangle(*g, a, 1),
            [&](int32_t x, int32_t y, RGridCell& c) { return t(x, y, c); });
    result.SetReal(t.Result(kKind));
}
template <Aggregate kKind>
void F_ds_grid_get_disk(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    RTally t;
    ForDisk(*g, a, 1, [&](int32_t x, int32_t y, RGridCell& c) { return t(x, y, c); });
    result.SetReal(t.Result(kKind));
}

// The first covered cell that compares equal: whether there is one, its x, its y.
enum class Found { kExists, kX, kY };
// Holds a reference to the searched argument, so it must not outlive the handler's call. Both
// walks go x outer and y inner, so the match found has the smallest x and, among those, the
// smallest y.
struct RSearch {
    const RValue& value;
    double precision;
    bool found = false;
    int32_t x = 0, y = 0;
    bool operator()(int32_t cx, int32_t cy, const RGridCell& c) {
        // DS_Compare answering 0 counts as equal under the shared precision. Any other answer
        // continues the walk.
        if (DS_Compare(c.Value(), value, precision) != 0) return true;
        found = true;
        x = cx;
        y = cy;
        return false;
    }
    double Result(Found kind) const {
        // Without a match all three answers are 0, so an x or y of 0 alone cannot tell a match at
        // 0 from no match.
        if (!found) return 0;
        return kind == Found::kExists ? 1 : kind == Found::kX ? x : y;
    }
};
template <Found kKind>
void F_ds_grid_value_rect(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    // Argument 5 is the value sought, after the four corners.
    RSearch s{a[5], Precision()};
    ForRect(*g, Rectangle(*g, a, 1),
            [&](int32_t x, int32_t y, RGridCell& c) { return s(x, y, c); });
    result.SetReal(s.Result(kKind));
}
template <Found kKind>
void F_ds_grid_value_disk(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    CDS_Grid* g = Grid(a);
    if (!g) return;
    // Argument 4 is the value sought, after the centre and radius.
    RSearch s{a[4], Precision()};
    ForDisk(*g, a, 1, [&](int32_t x, int32_t y, RGridCell& c) { return s(x, y, c); });
    result.SetReal(s.Result(kKind));
}

void F_ds_grid_shuffle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Grid* g = Grid(a)) g->Shuffle();
}
void F_ds_grid_read(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CDS_Grid* g = Grid(a)) g->Read(a[1].Str());
}
// Each name maps to one handler. Template arguments of DSCombine, Aggregate and Found turn one
// body each into the add, multiply and set forms and into the statistics and search variants.
// Entries are listed in ascending name order.
constexpr RFunctionImpl kFunctions[] = {
    {"ds_grid_add", F_ds_grid_cell<DSCombine::kAdd>},
    {"ds_grid_add_disk", F_ds_grid_disk<DSCombine::kAdd>},
    {"ds_grid_add_grid_region", F_ds_grid_grid_region<DSCombine::kAdd>},
    {"ds_grid_add_region", F_ds_grid_region<DSCombine::kAdd>},
    {"ds_grid_clear", F_ds_grid_clear},
    {"ds_grid_copy", GridFns::Copy},
    {"ds_grid_create", F_ds_grid_create},
    {"ds_grid_destroy", GridFns::Destroy},
    {"ds_grid_get", F_ds_grid_get},
    {"ds_grid_get_disk_max", F_ds_grid_get_disk<Aggregate::kMax>},
    {"ds_grid_get_disk_mean", F_ds_grid_get_disk<Aggregate::kMean>},
    {"ds_grid_get_disk_min", F_ds_grid_get_disk<Aggregate::kMin>},
    {"ds_grid_get_disk_sum", F_ds_grid_get_disk<Aggregate::kSum>},
    {"ds_grid_get_max", F_ds_grid_get_rect<Aggregate::kMax>},
    {"ds_grid_get_mean", F_ds_grid_get_rect<Aggregate::kMean>},
    {"ds_grid_get_min", F_ds_grid_get_rect<Aggregate::kMin>},
    {"ds_grid_get_sum", F_ds_grid_get_rect<Aggregate::kSum>},
    {"ds_grid_height", F_ds_grid_height},
    {"ds_grid_multiply", F_ds_grid_cell<DSCombine::kMultiply>},
    {"ds_grid_multiply_disk", F_ds_grid_disk<DSCombine::kMultiply>},
    {"ds_grid_multiply_grid_region", F_ds_grid_grid_region<DSCombine::kMultiply>},
    {"ds_grid_multiply_region", F_ds_grid_region<DSCombine::kMultiply>},
    {"ds_grid_read", F_ds_grid_read},
    {"ds_grid_resize", F_ds_grid_resize},
    {"ds_grid_set", F_ds_grid_cell<DSCombine::kSet>},
    {"ds_grid_set_disk", F_ds_grid_disk<DSCombine::kSet>},
    {"ds_grid_set_grid_region", F_ds_grid_grid_region<DSCombine::kSet>},
    {"ds_grid_set_region", F_ds_grid_region<DSCombine::kSet>},
    {"ds_grid_shuffle", F_ds_grid_shuffle},
    {"ds_grid_value_disk_exists", F_ds_grid_value_disk<Found::kExists>},
    {"ds_grid_value_disk_x", F_ds_grid_value_disk<Found::kX>},
    {"ds_grid_value_disk_y", F_ds_grid_value_disk<Found::kY>},
    {"ds_grid_value_exists", F_ds_grid_value_rect<Found::kExists>},
    {"ds_grid_value_x", F_ds_grid_value_rect<Found::kX>},
    {"ds_grid_value_y", F_ds_grid_value_rect<Found::kY>},
    {"ds_grid_width", F_ds_grid_width},
    {"ds_grid_write", GridFns::Write},
    {"ds_list_add", F_ds_list_add},
    {"ds_list_clear", ListFns::Clear},
    {"ds_list_copy", ListFns::Copy},
    {"ds_list_create", ListFns::Create},
    {"ds_list_delete", F_ds_list_delete},
    {"ds_list_destroy", ListFns::Destroy},
    {"ds_list_empty", ListFns::Empty},
    {"ds_list_find_index", F_ds_list_find_index},
    {"ds_list_find_value", F_ds_list_find_value},
    {"ds_list_insert", F_ds_list_insert},
    {"ds_list_read", F_ds_list_read},
    {"ds_list_replace", F_ds_list_replace},
    {"ds_list_shuffle", F_ds_list_shuffle},
    {"ds_list_size", ListFns::Size},
    {"ds_list_sort", F_ds_list_sort},
    {"ds_list_write", ListFns::Write},
    {"ds_map_add", F_ds_map_add},
    {"ds_map_clear", MapFns::Clear},
    {"ds_map_copy", MapFns::Copy},
    {"ds_map_create", MapFns::Create},
    {"ds_map_delete", F_ds_map_delete},
    {"ds_map_destroy", MapFns::Destroy},
    {"ds_map_empty", MapFns::Empty},
    {"ds_map_exists", F_ds_map_exists},
    {"ds_map_find_first", F_ds_map_find_first},
    {"ds_map_find_last", F_ds_map_find_last},
    {"ds_map_find_next", F_ds_map_find_next},
    {"ds_map_find_previous", F_ds_map_find_previous},
    {"ds_map_find_value", F_ds_map_find_value},
    {"ds_map_read", F_ds_map_read},
    {"ds_map_replace", F_ds_map_replace},
    {"ds_map_size", MapFns::Size},
    {"ds_map_write", MapFns::Write},
    {"ds_priority_add", F_ds_priority_add},
    {"ds_priority_change_priority", F_ds_priority_change_priority},
    {"ds_priority_clear", PriorityFns::Clear},
    {"ds_priority_copy", PriorityFns::Copy},
    {"ds_priority_create", PriorityFns::Create},
    {"ds_priority_delete_max", F_ds_priority_extreme<true, true>},
    {"ds_priority_delete_min", F_ds_priority_extreme<false, true>},
    {"ds_priority_delete_value", F_ds_priority_delete_value},
    {"ds_priority_destroy", PriorityFns::Destroy},
    {"ds_priority_empty", PriorityFns::Empty},
    {"ds_priority_find_max", F_ds_priority_extreme<true, false>},
    {"ds_priority_find_min", F_ds_priority_extreme<false, false>},
    {"ds_priority_find_priority", F_ds_priority_find_priority},
    {"ds_priority_read", F_ds_priority_read},
    {"ds_priority_size", PriorityFns::Size},
    {"ds_priority_write", PriorityFns::Write},
    {"ds_queue_clear", QueueFns::Clear},
    {"ds_queue_copy", QueueFns::Copy},
    {"ds_queue_create", QueueFns::Create},
    {"ds_queue_dequeue", F_ds_queue_dequeue},
    {"ds_queue_destroy", QueueFns::Destroy},
    {"ds_queue_empty", QueueFns::Empty},
    {"ds_queue_enqueue", F_ds_queue_enqueue},
    {"ds_queue_head", F_ds_queue_head},
    {"ds_queue_read", F_ds_queue_read},
    {"ds_queue_size", QueueFns::Size},
    {"ds_queue_tail", F_ds_queue_tail},
    {"ds_queue_write", QueueFns::Write},
    {"ds_set_precision", F_ds_set_precision},
    {"ds_stack_clear", StackFns::Clear},
    {"ds_stack_copy", StackFns::Copy},
    {"ds_stack_create", StackFns::Create},
    {"ds_stack_destroy", StackFns::Destroy},
    {"ds_stack_empty", StackFns::Empty},
    {"ds_stack_pop", F_ds_stack_pop},
    {"ds_stack_push", F_ds_stack_push},
    {"ds_stack_read", F_ds_stack_read},
    {"ds_stack_size", StackFns::Size},
    {"ds_stack_top", F_ds_stack_top},
    {"ds_stack_write", StackFns::Write},
};

} // namespace

// The span views a static constexpr array, so it stays valid for the whole run.
std::span<const RFunctionImpl> DataStructureFunctions() {
    return kFunctions;
}

} // namespace quarrow
