// Blocks of bytes for a number file's text: one allocation the list keeps
// as it is, and the buffer that grows it while a file is read or converted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace dialer {

// Bytes in one allocation of their own, so the list can keep them as they are
// instead of copying every number out of them. Allocated with malloc, so that
// an unused end can be given back with realloc instead of a copy.
struct ByteBlock {
  struct Free {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char[], Free> data;
  std::size_t size = 0;

  static ByteBlock Copy(std::string_view bytes);
};

// A block of bytes that grows as it is filled and hands over only what it
// holds: realloc gives back the unused end in place.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(ByteBlock block)
      : data_(std::move(block.data)), size_(block.size), capacity_(block.size) {}

  char* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }

  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) Resize(capacity);
  }
  // Room for at least `bytes` more; the capacity at least doubles.
  char* Room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) Resize(std::max(size_ + bytes, capacity_ * 2));
    return data_.get() + size_;
  }
  void Added(std::size_t bytes) { size_ += bytes; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Truncate(std::size_t size) { size_ = std::min(size, size_); }

  ByteBlock Release() {
    if (size_ < capacity_) Resize(size_);
    ByteBlock block;
    block.data = std::move(data_);
    block.size = size_;
    size_ = capacity_ = 0;
    return block;
  }

 private:
  void Resize(std::size_t capacity) {
    if (capacity == 0) {
      data_.reset();
    } else {
      Reallocate(capacity);
    }
    capacity_ = capacity;
  }

  // Throws AllocationFailure when the system has no room.
  void Reallocate(std::size_t capacity);

  std::unique_ptr<char[], ByteBlock::Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace dialer
