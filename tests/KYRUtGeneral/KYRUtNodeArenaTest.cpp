#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "KYRUtNodeArena.h"

namespace {

// Enough slots to span several blocks, each written in full: slots never
// overlap, 64-byte slots each fill one cache line, and a slot given back is
// the next one handed out.
TEST(NodeArena, HandsOutAlignedDistinctSlotsAndReusesFreedOnes) {
    for (std::size_t size : {std::size_t(48), std::size_t(64), std::size_t(5000)}) {
        KYRUtNodeArena arena(size);
        std::vector<unsigned char*> slots;
        std::set<std::uintptr_t> lines;
        for (int i = 0; i < 300; ++i) {
            auto* slot = static_cast<unsigned char*>(arena.Allocate());
            std::memset(slot, i & 0xff, size);
            slots.push_back(slot);
            const auto address = reinterpret_cast<std::uintptr_t>(slot);
            EXPECT_EQ(address % 16, 0u) << size;
            if (size == 64) {
                EXPECT_EQ(address % 64, 0u);
                EXPECT_TRUE(lines.insert(address).second);
            }
        }
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(slots[i][0], i & 0xff) << size;
            EXPECT_EQ(slots[i][size - 1], i & 0xff) << size;
        }
        arena.Free(slots[7]);
        arena.Free(slots[3]);
        EXPECT_EQ(arena.Allocate(), slots[3]);
        EXPECT_EQ(arena.Allocate(), slots[7]);
        arena.Reset();
        std::memset(arena.Allocate(), 0, size);  // usable again after a reset
    }
}

}  // namespace
