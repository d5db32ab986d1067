// The small-block store behind operator new: every size gets a block of its own that holds what is
// written to it, freed blocks come back, a full range hands over to malloc, threads that free each
// other's blocks corrupt nothing, and the program's own new draws on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/small_blocks.h"

namespace cx::test {
namespace {

using platform::SmallBlocks;

void fill(void* p, size_t n, unsigned seed) {
  auto* b = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed * 131 + i * 7);
}
bool holds(const void* p, size_t n, unsigned seed) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(seed * 131 + i * 7)) return false;
  return true;
}

TEST(SmallBlocks, SizesClassesAndReuse) {
  // Every size up to the largest lands in the smallest class that holds it.
  for (size_t n = 1; n <= SmallBlocks::kLargest; ++n) {
    const size_t b = SmallBlocks::sizeOf(SmallBlocks::sizeIndex(n));
    ASSERT_GE(b, n) << n;
    ASSERT_LT(SmallBlocks::sizeIndex(n), SmallBlocks::kSizes) << n;
    if (SmallBlocks::sizeIndex(n) > 0) {
      ASSERT_LT(SmallBlocks::sizeOf(SmallBlocks::sizeIndex(n) - 1), n) << n;
    }
  }
  static SmallBlocks s(64 << 20);
  for (size_t n : {0, 1, 15, 16, 17, 256, 257, 320, 321, 1000, 1024, 1025, 5000}) {
    void* p = s.allocate(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
    EXPECT_EQ(s.owns(p), n <= SmallBlocks::kLargest) << n;
    if (s.owns(p)) {
      EXPECT_GE(s.blockSize(p), n);
    }
    fill(p, n, 3);
    EXPECT_TRUE(holds(p, n, 3));
    s.release(p);
    // The block just freed is the next one of its size.
    void* q = s.allocate(n);
    if (n <= SmallBlocks::kLargest) {
      EXPECT_EQ(q, p) << n;
    }
    s.release(q);
  }
  s.release(nullptr);
}

TEST(SmallBlocks, ManyLiveBlocksKeepTheirContents) {
  static SmallBlocks s(64 << 20);
  std::mt19937 rng(7);
  struct Live {
    void* p;
    size_t n;
    unsigned seed;
  };
  std::vector<Live> live;
  for (unsigned round = 0; round < 40000; ++round) {
    if (!live.empty() && rng() % 3 == 0) {
      const size_t k = rng() % live.size();
      ASSERT_TRUE(holds(live[k].p, live[k].n, live[k].seed));
      s.release(live[k].p);
      live[k] = live.back();
      live.pop_back();
      continue;
    }
    const size_t n = rng() % 1400;
    void* p = s.allocate(n);
    ASSERT_NE(p, nullptr);
    fill(p, n, round);
    live.push_back({p, n, round});
  }
  for (const Live& l : live) {
    ASSERT_TRUE(holds(l.p, l.n, l.seed));
    s.release(l.p);
  }
}

TEST(SmallBlocks, FullRangeHandsOverToMalloc) {
  // One page for the table and three for blocks: the fourth page's worth comes from malloc.
  static SmallBlocks s(4 * SmallBlocks::kPage);
  std::vector<void*> blocks;
  size_t fromRange = 0;
  for (int i = 0; i < 4 * 1024; ++i) {
    void* p = s.allocate(64);
    ASSERT_NE(p, nullptr);
    fill(p, 64, i);
    fromRange += s.owns(p);
    blocks.push_back(p);
  }
  EXPECT_EQ(fromRange, 3 * SmallBlocks::kPage / 64);
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_TRUE(holds(blocks[i], 64, static_cast<unsigned>(i)));
    s.release(blocks[i]);
  }
  // Freed range blocks are used again before malloc.
  void* p = s.allocate(64);
  EXPECT_TRUE(s.owns(p));
  s.release(p);
}

TEST(SmallBlocks, ThreadsFreeEachOthersBlocks) {
  static SmallBlocks s(256 << 20);
  std::mutex m;
  std::vector<std::pair<void*, unsigned>> handed;  // blocks one thread made for another to free
  bool bad = false;
  auto work = [&](unsigned id) {
    std::mt19937 rng(id);
    for (unsigned i = 0; i < 50000; ++i) {
      const size_t n = 8 + rng() % 200;
      void* p = s.allocate(n);
      fill(p, 8, id * 100000 + i);
      std::pair<void*, unsigned> other{nullptr, 0};
      {
        std::lock_guard<std::mutex> g(m);
        handed.push_back({p, id * 100000 + i});
        if (handed.size() > 64) {
          other = handed[rng() % handed.size()];
          std::swap(*std::find(handed.begin(), handed.end(), other), handed.back());
          handed.pop_back();
        }
      }
      if (other.first) {
        if (!holds(other.first, 8, other.second)) bad = true;
        s.release(other.first);
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t <= 4; ++t) threads.emplace_back(work, t);
  for (auto& t : threads) t.join();
  EXPECT_FALSE(bad);
  for (auto& h : handed) {
    EXPECT_TRUE(holds(h.first, 8, h.second));
    s.release(h.first);
  }
}

TEST(SmallBlocks, ProgramNewDrawsOnIt) {
  auto& blocks = platform::programBlocks();
  auto small = std::make_unique<std::string>(40, 'x');
  EXPECT_TRUE(blocks.owns(small.get()));
  EXPECT_TRUE(blocks.owns(small->data()));
  std::vector<char> big(1 << 20, 'y');
  EXPECT_FALSE(blocks.owns(big.data()));
  auto* arr = new int[10]();
  EXPECT_TRUE(blocks.owns(arr));
  delete[] arr;
}

}  // namespace
}  // namespace cx::test
