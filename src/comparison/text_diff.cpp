// Two texts as a unified diff: Myers's shortest edit, between the lines
// the texts begin and end with alike, kept to a bounded number of edits
// and of steps. Two long texts that differ everywhere would need memory
// that grows with the square of the edits to find the fewest; past the
// bound the answer is coarse instead, one change of all that lies between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "program_source/writer.h"
#include "tapewise/tape_comparison.h"

namespace tapewise {
namespace {

using source::decimal;

// The edits searched for: the trace keeps d + 1 places for each d, so
// about half of kMostEdits squared in all (2 MiB).
constexpr std::int32_t kMostEdits = 1024;
// The steps taken along the diagonals before giving up: two texts alike in
// many short lines would otherwise take a step for every pair of them.
constexpr std::uint64_t kMostSteps = std::uint64_t{1} << 26;

// The lines of a text, each with its line feed, where it has one: a last
// line without one differs from the same line with one, as in diff.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(from, next - from));
    from = next;
  }
  return lines;
}

// A run of lines of A taken out and of B put in, where the rest are alike:
// A's lines [a, a + a_count), B's [b, b + b_count).
struct Change {
  std::size_t a = 0;
  std::size_t a_count = 0;
  std::size_t b = 0;
  std::size_t b_count = 0;
};

// Myers's greedy search over the lines as numbers (equal lines, equal
// numbers), from a's and b's first to their last; false where it needs
// more edits or steps than the bounds.
class EditSearch {
 public:
  EditSearch(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
      : a_(a), b_(b) {}

  // The changes, offset by first (the lines the texts begin with alike).
  bool search(std::size_t first, std::vector<Change>& changes) {
    const auto n = static_cast<std::int32_t>(a_.size());
    const auto m = static_cast<std::int32_t>(b_.size());
    const std::int32_t most = std::min(n + m, kMostEdits);
    // v[k + most + 1]: the furthest x reached on diagonal k = x - y; the
    // trace keeps each d's, in places_ from starts_[d].
    std::vector<std::int32_t> v(2 * static_cast<std::size_t>(most) + 3, 0);
    std::uint64_t steps = 0;
    for (std::int32_t d = 0; d <= most; ++d) {
      starts_.push_back(places_.size());
      for (std::int32_t k = -d; k <= d; k += 2) {
        const bool down = k == -d || (k != d && at(v, most, k - 1) < at(v, most, k + 1));
        std::int32_t x = down ? at(v, most, k + 1) : at(v, most, k - 1) + 1;
        std::int32_t y = x - k;
        while (x < n && y < m &&
               a_[static_cast<std::size_t>(x)] == b_[static_cast<std::size_t>(y)]) {
          ++x;
          ++y;
          ++steps;
        }
        at(v, most, k) = x;
        places_.push_back(x);
        if (x >= n && y >= m) {
          walk_back(d, n, m, first, changes);
          return true;
        }
      }
      if (steps > kMostSteps) return false;
    }
    return false;
  }

 private:
  static std::int32_t& at(std::vector<std::int32_t>& v, std::int32_t most, std::int32_t k) {
    const std::int32_t index = k + most + 1;  // 0 for k = -most - 1
    return v[static_cast<std::size_t>(index)];
  }
  // The furthest x on diagonal k after d edits, as the trace kept it.
  std::int32_t kept(std::int32_t d, std::int32_t k) const {
    return places_[starts_[static_cast<std::size_t>(d)] + static_cast<std::size_t>((k + d) / 2)];
  }

  // From the end back to the start, one edit at a time, each run of them
  // between equal lines gathered into a change.
  void walk_back(std::int32_t edits, std::int32_t x, std::int32_t y, std::size_t first,
                 std::vector<Change>& changes) const {
    std::vector<Change> backwards;
    for (std::int32_t d = edits; d > 0; --d) {
      const std::int32_t k = x - y;
      const bool down = k == -d || (k != d && kept(d - 1, k - 1) < kept(d - 1, k + 1));
      const std::int32_t prev_k = down ? k + 1 : k - 1;
      const std::int32_t prev_x = kept(d - 1, prev_k);
      const std::int32_t prev_y = prev_x - prev_k;
      // The equal lines of the snake, then the edit that led to it.
      const std::int32_t edit_x = down ? prev_x : prev_x + 1;
      const std::int32_t edit_y = down ? prev_y + 1 : prev_y;
      const bool joins = !backwards.empty() && x == edit_x && y == edit_y &&
                         backwards.back().a == first + static_cast<std::size_t>(x) &&
                         backwards.back().b == first + static_cast<std::size_t>(y);
      if (!joins) {
        backwards.push_back({first + static_cast<std::size_t>(edit_x), 0,
                             first + static_cast<std::size_t>(edit_y), 0});
      }
      Change& change = backwards.back();
      change.a = first + static_cast<std::size_t>(prev_x);
      change.b = first + static_cast<std::size_t>(prev_y);
      if (down) {
        ++change.b_count;
      } else {
        ++change.a_count;
      }
      x = prev_x;
      y = prev_y;
    }
    changes.assign(backwards.rbegin(), backwards.rend());
  }

  const std::vector<std::uint32_t>& a_;
  const std::vector<std::uint32_t>& b_;
  std::vector<std::size_t> starts_;
  std::vector<std::int32_t> places_;
};

// Both texts' lines as numbers, equal lines alike.
struct Numbered {
  std::vector<std::uint32_t> a;
  std::vector<std::uint32_t> b;
};

// Sorted rather than hashed: a hash table of string_views is a template
// of std's types alone, whose code a shared library would export.
Numbered number_lines(const std::vector<std::string_view>& a,
                      const std::vector<std::string_view>& b, std::size_t first, std::size_t a_end,
                      std::size_t b_end) {
  struct Line {
    std::string_view text;
    std::uint32_t* number;
  };
  Numbered numbered;
  numbered.a.resize(a_end - first);
  numbered.b.resize(b_end - first);
  std::vector<Line> lines;
  lines.reserve(numbered.a.size() + numbered.b.size());
  for (std::size_t i = first; i < a_end; ++i) lines.push_back({a[i], &numbered.a[i - first]});
  for (std::size_t i = first; i < b_end; ++i) lines.push_back({b[i], &numbered.b[i - first]});
  std::sort(lines.begin(), lines.end(),
            [](const Line& x, const Line& y) { return x.text < y.text; });
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && lines[i].text != lines[i - 1].text) ++number;
    *lines[i].number = number;
  }
  return numbered;
}

// "@@ -3,7 +3,6 @@": where a range starts, from 1, and its length, left
// out where it is 1; an empty range starts at the line before it.
std::string range_text(std::size_t start, std::size_t count) {
  if (count == 1) return decimal(start + 1);
  return decimal(count == 0 ? start : start + 1) + "," + decimal(count);
}

void put_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// The hunks: changes whose alike lines between are no more than twice the
// context go into one, with the context around them.
std::string hunks(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                  const std::vector<Change>& changes, std::size_t context) {
  std::string out;
  std::size_t i = 0;
  while (i < changes.size()) {
    std::size_t last = i;
    while (last + 1 < changes.size() &&
           changes[last + 1].a - (changes[last].a + changes[last].a_count) <= 2 * context) {
      ++last;
    }
    const std::size_t before = std::min(context, changes[i].a);
    const std::size_t a_from = changes[i].a - before;
    const std::size_t b_from = changes[i].b - before;
    const std::size_t a_end = std::min(a.size(), changes[last].a + changes[last].a_count + context);
    // B's lines after its last change are A's after A's, alike.
    const std::size_t b_end = changes[last].b + changes[last].b_count +
                              (a_end - (changes[last].a + changes[last].a_count));
    out += "@@ -" + range_text(a_from, a_end - a_from) + " +" + range_text(b_from, b_end - b_from) +
           " @@\n";
    std::size_t at_a = a_from;
    for (std::size_t c = i; c <= last; ++c) {
      for (; at_a < changes[c].a; ++at_a) put_line(out, ' ', a[at_a]);
      for (std::size_t l = 0; l < changes[c].a_count; ++l) put_line(out, '-', a[changes[c].a + l]);
      for (std::size_t l = 0; l < changes[c].b_count; ++l) put_line(out, '+', b[changes[c].b + l]);
      at_a = changes[c].a + changes[c].a_count;
    }
    for (; at_a < a_end; ++at_a) put_line(out, ' ', a[at_a]);
    i = last + 1;
  }
  return out;
}

}  // namespace

std::string unified_diff(std::string_view a, std::string_view b, std::size_t context_lines,
                         bool& coarse) {
  coarse = false;
  if (a == b) return {};
  const std::vector<std::string_view> a_lines = lines_of(a);
  const std::vector<std::string_view> b_lines = lines_of(b);
  std::size_t first = 0;
  while (first < a_lines.size() && first < b_lines.size() && a_lines[first] == b_lines[first])
    ++first;
  std::size_t a_end = a_lines.size();
  std::size_t b_end = b_lines.size();
  while (a_end > first && b_end > first && a_lines[a_end - 1] == b_lines[b_end - 1]) {
    --a_end;
    --b_end;
  }
  std::vector<Change> changes;
  const bool small = a_end - first + (b_end - first) <
                     static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  bool found = false;
  if (small && a_end > first && b_end > first) {
    const Numbered numbered = number_lines(a_lines, b_lines, first, a_end, b_end);
    found = EditSearch(numbered.a, numbered.b).search(first, changes);
  }
  if (!found) {
    // One side's lines all go, or all come, or the search gave up.
    coarse = a_end > first && b_end > first;
    changes = {{first, a_end - first, first, b_end - first}};
  }
  return hunks(a_lines, b_lines, changes, context_lines);
}

}  // namespace tapewise
