// Tree construction stays linear on hostile documents: for each shape of
// bench/html/hostile_shapes.h, an 8 MiB document parses in about four times
// the CPU time of a 2 MiB one. A rule that walks the stack or a list per
// token makes the time per byte grow with the size: four times over here.
// Both sizes are past the last-level cache, whose edge alone can double the
// time per byte between 1 and 4 MiB, but a loaded machine still moves the
// larger one's time per byte by up to about 2.6 times (memory-bound shapes,
// such as one element with a million attributes); so the bound is three
// times, the times are the least of three runs taken in turns, and ctest
// runs the test alone.
#include <gtest/gtest.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "hostile_shapes.h"
#include "html/html.h"

namespace {

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time of one parse of `input`.
double parse_time(const std::string& input) {
  const double start = process_cpu_seconds();
  auto doc = html::parse_document(input);
  const double spent = process_cpu_seconds() - start;
  EXPECT_TRUE(doc.has_value());
  return spent;
}

class hostile_growth : public testing::TestWithParam<hostile::shape> {
 protected:
  static void SetUpTestSuite() {
    // The allocator as the program sets it (src/main/main.cpp): freed
    // blocks stay in the heap for the next document.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
  }
};

TEST_P(hostile_growth, four_times_the_input_takes_about_four_times_the_time) {
  const hostile::shape& shape = GetParam();
  const std::string small = shape.make(2 << 20), large = shape.make(8 << 20);
  double small_time = 1e30, large_time = 1e30;
  for (int round = 0; round < 3; ++round) {
    small_time = std::min(small_time, parse_time(small));
    large_time = std::min(large_time, parse_time(large));
  }
  const double per_byte_small = small_time / static_cast<double>(small.size());
  const double per_byte_large = large_time / static_cast<double>(large.size());
  EXPECT_LT(per_byte_large, 3.0 * per_byte_small)
      << shape.name << ": " << per_byte_small * 1e9 << " ns a byte at 2 MiB, "
      << per_byte_large * 1e9 << " at 8 MiB";
}

INSTANTIATE_TEST_SUITE_P(shapes, hostile_growth, testing::ValuesIn(hostile::shapes()),
                         [](const testing::TestParamInfo<hostile::shape>& shape_info) {
                           return std::string(shape_info.param.name);
                         });

}  // namespace
