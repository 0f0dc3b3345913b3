// A buffer for secret text, which wipes every byte of storage that it gives back.
#pragma once

#include <string.h>

#include <memory>
#include <string_view>
#include <vector>

namespace zerb::p2p {

class FormatCryptString {
 public:
  FormatCryptString() = default;
  explicit FormatCryptString(std::string_view text) { Append(text); }

  FormatCryptString& Append(std::string_view text) {
    storage_.insert(storage_.end(), text.begin(), text.end());
    return *this;
  }
  std::string_view GetData() const { return {storage_.data(), storage_.size()}; }

 private:
  template <typename T>
  struct WipingAllocator {
    using value_type = T;
    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* storage, size_t count) {
      explicit_bzero(storage, count * sizeof(T));
      std::allocator<T>().deallocate(storage, count);
    }
    bool operator==(const WipingAllocator&) const = default;
  };

  std::vector<char, WipingAllocator<char>> storage_;
};

}  // namespace zerb::p2p
