// src/platform/name_table.h: names -> positions in an owner's list, without copies of the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/memory_hints.h"

namespace vexa {

/// No position: what NameTable::Find gives for a name it does not hold.
inline constexpr uint32_t kNoPosition = UINT32_MAX;

/// Name -> position in the owner's list (lines of a section, names taken), compared by |Same|, a
/// functor over two names; names |Same| calls equal must get equal hashes from the caller.
/// Open addressing with linear probing; the names stay in the owner's list and |nameAt(position)| gives
/// them back, so the table holds no copies and allocates only when it grows.
template <class Same>
class NameTable {
public:
    template <typename NameAt>
    [[nodiscard]] uint32_t Find(std::string_view name, uint32_t hash, const NameAt& nameAt) const
    {
        const size_t slot = FindSlot(name, hash, nameAt);
        return slot == kNoSlot ? kNoPosition : slots_[slot].position;
    }

    /// False (and no change) when the name is there already.
    template <typename NameAt>
    bool Insert(std::string_view name, uint32_t hash, uint32_t position, const NameAt& nameAt)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i].position != kNoPosition; i = (i + 1) & mask)
            if (slots_[i].hash == hash && Same{}(nameAt(slots_[i].position), name))
                return false;
        slots_[i] = {hash, position};
        ++count_;
        return true;
    }

    template <typename NameAt>
    void Erase(std::string_view name, uint32_t hash, const NameAt& nameAt)
    {
        const size_t slot = FindSlot(name, hash, nameAt);
        if (slot != kNoSlot)
            EraseSlot(slot);
    }

    void Clear()
    {
        Slots().swap(slots_);
        count_ = 0;
    }

    /// Room for |count| names without growing, made at once.
    void Reserve(size_t count)
    {
        size_t size = slots_.empty() ? 8 : slots_.size();
        while (size < count * 2)
            size *= 2;
        if (size != slots_.size())
            Rehash(size);
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = kNoPosition;
    };
    static constexpr size_t kNoSlot = SIZE_MAX;

    template <typename NameAt>
    size_t FindSlot(std::string_view name, uint32_t hash, const NameAt& nameAt) const
    {
        if (slots_.empty())
            return kNoSlot;
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask; slots_[i].position != kNoPosition; i = (i + 1) & mask)
            if (slots_[i].hash == hash && Same{}(nameAt(slots_[i].position), name))
                return i;
        return kNoSlot;
    }

    void Grow() { Rehash(slots_.empty() ? 8 : slots_.size() * 2); }

    void Rehash(size_t size)
    {
        Slots old = std::move(slots_);
        slots_.assign(size, Slot{});
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.position == kNoPosition)
                continue;
            size_t i = slot.hash & mask;
            while (slots_[i].position != kNoPosition)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    // Moves later members of the probe run back into the hole, so that no search stops early.
    void EraseSlot(size_t hole)
    {
        const size_t mask = slots_.size() - 1;
        for (size_t next = (hole + 1) & mask; slots_[next].position != kNoPosition; next = (next + 1) & mask) {
            const size_t home = slots_[next].hash & mask;
            const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (movable) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = Slot{};
        --count_;
    }

    // A large table is made in large pages (filled without a fault per small page).
    using Slots = std::vector<Slot, LargeBlockAllocator<Slot>>;
    Slots slots_;
    size_t count_ = 0;
};

}  // namespace vexa
