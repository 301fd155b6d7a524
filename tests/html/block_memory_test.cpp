// The tree's memory on its own: arrays keep their records as they grow from
// the heap into mappings of their own, a released mapping serves the next
// tree whole, and the flat table of counts by hash agrees with a map however
// keys come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "memory/block_memory.h"
#include "tree_builder/hash_counts.h"

namespace {

namespace block_memory = html::block_memory;

constexpr std::size_t mib = std::size_t{1} << 20;

TEST(block_memory, an_array_keeps_its_records_from_the_heap_into_a_growing_mapping) {
  html::block_array<std::uint64_t> a;
  // 64 MiB of records: past `large` and through several doublings there.
  const std::size_t n = 8 * mib;
  for (std::uint64_t i = 0; i != n; ++i) a.push_back(i * 0x9e3779b97f4a7c15ull);
  std::size_t wrong = 0;
  for (std::uint64_t i = 0; i != n; ++i) wrong += a[i] != i * 0x9e3779b97f4a7c15ull;
  EXPECT_EQ(wrong, 0u);
}

// The stack's lists insert and erase in the middle, and a value may be one
// of the array's own records, read before the block moves under it.
TEST(block_memory, an_array_inserts_and_erases_as_a_vector_does) {
  html::block_array<std::uint32_t> a;
  std::vector<std::uint32_t> v;
  std::mt19937 random(7);
  for (std::uint32_t step = 0; step != 20000; ++step) {
    if (v.empty() || random() % 3 != 0) {
      const std::size_t at = v.empty() ? 0 : random() % (v.size() + 1);
      const auto offset = static_cast<std::ptrdiff_t>(at);
      if (v.empty() || step % 2 == 0) {
        a.insert(a.begin() + offset, step);
        v.insert(v.begin() + offset, step);
      } else {
        const std::size_t from = random() % v.size();
        a.insert(a.begin() + offset, a[from]);  // one of its own records
        v.insert(v.begin() + offset, v[from]);
      }
    } else {
      const auto offset = static_cast<std::ptrdiff_t>(random() % v.size());
      a.erase(a.begin() + offset);
      v.erase(v.begin() + offset);
    }
    ASSERT_EQ(a.size(), v.size());
  }
  EXPECT_TRUE(std::equal(a.begin(), a.end(), v.begin(), v.end()));
}

TEST(block_memory, a_released_mapping_serves_the_next_large_block_whole) {
  const block_memory::block four = block_memory::allocate(4 * mib);
  const block_memory::block eight = block_memory::allocate(8 * mib);
  ASSERT_NE(four.bytes, nullptr);
  ASSERT_NE(eight.bytes, nullptr);
  EXPECT_GE(four.size, 4 * mib);
  static_cast<char*>(eight.bytes)[8 * mib - 1] = 'x';
  block_memory::release(four);
  block_memory::release(eight);

  // The smallest kept mapping that is large enough, as it was.
  const block_memory::block three = block_memory::allocate(3 * mib);
  EXPECT_EQ(three.bytes, four.bytes);
  EXPECT_EQ(three.size, four.size);
  const block_memory::block six = block_memory::allocate(6 * mib);
  EXPECT_EQ(six.bytes, eight.bytes);
  EXPECT_EQ(six.size, eight.size);
  // None left large enough: a fresh one, or the largest kept grown.
  block_memory::release(three);
  const block_memory::block ten = block_memory::allocate(10 * mib);
  ASSERT_NE(ten.bytes, nullptr);
  EXPECT_GE(ten.size, 10 * mib);
  static_cast<char*>(ten.bytes)[10 * mib - 1] = 'y';
  block_memory::release(ten);
  block_memory::release(six);
  // Small blocks stay the heap's, whole pages.
  const block_memory::block small = block_memory::allocate(100);
  ASSERT_NE(small.bytes, nullptr);
  EXPECT_GE(small.size, 100u);
  EXPECT_LE(small.size, block_memory::large);
  block_memory::release(small);
}

TEST(hash_counts, agrees_with_a_map_as_keys_come_and_go) {
  // Keys added and removed at random: a few, so that runs wrap around the
  // end of a small table, and many, so that the table grows and removals
  // shift long runs back.
  for (const std::size_t distinct : {20, 3000}) {
    html::hash_counts table;
    std::map<std::uint64_t, std::uint32_t> model;
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> keys(distinct);
    for (std::uint64_t& k : keys) k = random();
    keys[0] = 0;  // any value is a key, 0 too
    std::size_t mismatches = 0;
    for (int step = 0; step != 200000; ++step) {
      const std::uint64_t key = keys[random() % keys.size()];
      if (random() % 2 == 0 || model[key] == 0) {
        table.add(key);
        ++model[key];
      } else {
        table.remove(key);
        --model[key];
      }
      if (step % 100 == 0) {
        for (std::size_t i = 0; i < keys.size(); i += 1 + keys.size() / 50)
          mismatches += table.count(keys[i]) != model[keys[i]];
      }
    }
    for (const std::uint64_t k : keys) mismatches += table.count(k) != model[k];
    EXPECT_EQ(mismatches, 0u) << distinct << " distinct keys";
  }
  // Keys that fold to the same 32 bits share a count: never less than the
  // true one, and exact again once they are gone.
  html::hash_counts table;
  const std::uint64_t one = 1, other = std::uint64_t{1} << 32;
  table.add(one);
  EXPECT_EQ(table.count(other), 1u);
  table.add(other);
  EXPECT_EQ(table.count(one), 2u);
  table.remove(one);
  table.remove(other);
  EXPECT_EQ(table.count(one), 0u);
}

}  // namespace
