#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// A set of words kept sorted back to back in one text: a system word list of a hundred
/// thousand words takes about its file's size, where a hash set of strings takes six times
/// that. Looked up by binary search. Read-only once made, so any thread may read it.
class WordSet {
  public:
    WordSet() = default;
    /// The words in any order; duplicates count once.
    explicit WordSet(const std::vector<std::string>& words);

    bool contains(std::string_view word) const;
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    /// Every word, in byte order.
    std::vector<std::string> words() const;

  private:
    std::string_view at(std::size_t index) const;

    std::string text_;
    /// Where each word starts in `text_`; it ends where the next starts.
    std::vector<std::uint32_t> starts_;
};

}  // namespace orvane
