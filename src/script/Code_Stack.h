// The interpreter's stacks: the registers of the running executions and the states of their
// `repeat` and `with` statements.
#pragma once

#include "script/Code_Function.h"
#include "script/Variable_Class.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarrow {

class CInstance;
class CVariableList;

// The registers of every running execution, one frame above the other. Frames live in chunks
// that never move, so a register stays where it is while the calls it waits for run. A frame
// leaves its registers as they are: every write releases what a register held, and the strings
// that ended frames leave behind are released when the outermost execution ends.
class RegisterStack {
  public:
    struct Mark {
        size_t chunk;
        uint32_t top;
    };

    // Whether the frames in use lie within the chunks (the checks build asks it).
    bool Consistent() const {
        if (!base_) return top_ == 0;
        return chunk_ < chunks_.size() && base_ == chunks_[chunk_].regs.get() &&
               size_ == chunks_[chunk_].size && top_ <= size_ && top_ <= used_ && used_ <= size_;
    }
    // Where the next frame starts, for the checks of a frame's end.
    Mark Top() const { return {chunk_, top_}; }

    // False when the frames would exceed the bound.
    bool Push(uint32_t n, Mark& mark, RValue*& regs) {
        mark = {chunk_, top_};
        if (n <= size_ - top_ && base_) {
            regs = base_ + top_;
            top_ += n;
            if (top_ > used_) used_ = top_;
            return true;
        }
        regs = PushChunk(n);
        return regs != nullptr;
    }

    void Pop(const Mark& mark) {
        if (mark.chunk != chunk_) Enter(mark.chunk);
        top_ = mark.top;
    }

    // Releases the strings left in the registers of ended frames.
    void Sweep() {
        if (!chunks_.empty()) chunks_[chunk_].used = used_;
        for (Chunk& c : chunks_) {
            for (uint32_t i = 0; i < c.used; ++i)
                if (c.regs[i].IsString()) c.regs[i].SetReal(0);
            c.used = 0;
        }
        used_ = 0;
    }

  private:
    // Built-in functions get a pointer to their arguments and may look at all sixteen.
    static constexpr uint32_t kSlack = kMaxArguments;
    static constexpr uint32_t kChunk = 1 << 14;
    static constexpr size_t kMaxRegisters = size_t{1} << 22;
    struct Chunk {
        std::unique_ptr<RValue[]> regs;
        uint32_t size = 0;
        uint32_t used = 0;
    };

    // Makes chunk i the current one, remembering how far the one left was used.
    void Enter(size_t i) {
        if (!chunks_.empty()) chunks_[chunk_].used = used_;
        chunk_ = i;
        base_ = chunks_[i].regs.get();
        size_ = chunks_[i].size;
        used_ = chunks_[i].used;
    }

    [[gnu::noinline]] RValue* PushChunk(uint32_t n) {
        const size_t next = base_ ? chunk_ + 1 : 0;
        if (next == chunks_.size() || chunks_[next].size < n) {
            const uint32_t size = n > kChunk ? n : kChunk;
            const size_t old = next < chunks_.size() ? chunks_[next].size : 0;
            if (total_ - old + size > kMaxRegisters) return nullptr;
            Chunk c;
            c.regs = std::make_unique<RValue[]>(size_t(size) + kSlack);
            c.size = size;
            if (next == chunks_.size())
                chunks_.push_back(std::move(c));
            else
                chunks_[next] = std::move(c);
            total_ = total_ - old + size;
        }
        Enter(next);
        top_ = n;
        if (top_ > used_) used_ = top_;
        return base_;
    }

    std::vector<Chunk> chunks_;
    // The current chunk.
    size_t chunk_ = 0;
    RValue* base_ = nullptr;
    uint32_t size_ = 0;
    uint32_t top_ = 0;
    uint32_t used_ = 0;
    size_t total_ = 0;
};

// The state of a running `repeat` or `with`.
struct AuxSlot {
    enum Mode : int32_t { kSingle, kAll, kFamily };
    int64_t remaining = 0;
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    CVariableList* savedVars = nullptr;
    CInstance* single = nullptr;
    Mode mode = kSingle;
    int32_t object = 0;
    int32_t next = 0;
    int32_t count = 0;
};

} // namespace quarrow
