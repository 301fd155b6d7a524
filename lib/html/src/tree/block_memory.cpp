#include "tree/block_memory.h"

#include <unistd.h>

#include <cstdlib>

namespace html::block_memory {

std::size_t round_to_pages(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void* allocate(std::size_t bytes) { return std::malloc(round_to_pages(bytes)); }

void* reallocate(void* block, std::size_t new_bytes) {
  return std::realloc(block, round_to_pages(new_bytes));
}

void release(void* block) { std::free(block); }

}  // namespace html::block_memory
