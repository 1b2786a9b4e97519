// The argument text: the command tail without its leading blanks, cut at the first
// carriage return or NUL, letters read as capitals. A view over the tail, never a copy:
// the tail may be megabytes long and the core has no heap.
#pragma once

#include <cstddef>
#include <string_view>

namespace krelo {

class ArgumentText {
  public:
    constexpr ArgumentText() = default;

    // Only blanks are skipped at the start (tabs are kept); blanks at the end stay.
    static constexpr ArgumentText fromTail(std::string_view tail) {
        std::size_t start = 0;
        while (start < tail.size() && tail[start] == ' ') ++start;
        std::size_t end = start;
        while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
        // Not substr: its range check would pull in the library's exception path.
        return ArgumentText(std::string_view(tail.data() + start, end - start));
    }

    // Empty means the argument is absent.
    constexpr bool empty() const { return bytes_.empty(); }
    constexpr std::size_t size() const { return bytes_.size(); }

    // The byte at index, a to z as A to Z; every other byte unchanged.
    constexpr char operator[](std::size_t index) const {
        const char c = bytes_[index];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

  private:
    constexpr explicit ArgumentText(std::string_view bytes) : bytes_(bytes) {}

    std::string_view bytes_;  // as in the tail, before upper-casing
};

}  // namespace krelo
