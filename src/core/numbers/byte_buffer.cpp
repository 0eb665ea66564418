/*
 * Frees blocks with free, copies bytes into a block fitted to their size, and grows buffers by
 * realloc.
 */
#include "core/numbers/byte_buffer.h"

#include <cstdlib>

#include "core/numbers/large_blocks.h"
#include "core/text/fatal_error.h"

namespace dialer {

void ByteBlock::Free::operator()(char* bytes) const { std::free(bytes); }

ByteBlock ByteBlock::Copy(std::string_view bytes) {
  ByteBuffer buffer;
  buffer.Append(bytes);
  return buffer.Release();
}

void ByteBuffer::Reallocate(std::size_t capacity) {
  void* resized = std::realloc(data_.get(), capacity);
  if (resized == nullptr) throw AllocationFailure(capacity);
  // realloc has already freed or moved the old block, so it is released here without being freed;
  // on failure the old block stays owned.
  static_cast<void>(data_.release());
  data_.reset(static_cast<char*>(resized));
  if (capacity > capacity_) AdviseLargeBlock(resized, capacity);
}

}  // namespace dialer
