// Every kernel's loop for reading a listing back must read exactly as the
// byte-at-a-time loop does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tapewise/tapewise.h"
#include "test_support.h"
#include "unlisting/unlister.h"

namespace tapewise {
namespace {

using test_support::printable;
using test_support::read_back;
using test_support::Reading;

// Listings as a hand might leave them: any separators between the items, a
// word or a dot right next to another dot, and now and then a mistake.
std::string random_listing(std::mt19937& random, std::size_t size, bool with_mistakes) {
  static const char* const kSeparators[] = {" ", "  ", "\t", "\n", "\n\n", "\r\n", " \n", "\t\n"};
  static const char* const kMistakes[] = {"8", "x", "\r", "0123", "01234567", "\0", "\r\r\n"};
  std::string listing;
  while (listing.size() < size) {
    const unsigned pick = random() % 100;
    if (pick < 50) {
      for (int digit = 0; digit < 6; ++digit) listing += static_cast<char>('0' + random() % 8);
    } else if (pick < 65) {
      listing.append(random() % 20, '.');
    } else if (with_mistakes && pick == 99) {
      const char* mistake = kMistakes[random() % std::size(kMistakes)];
      listing.append(mistake, std::max<std::size_t>(std::char_traits<char>::length(mistake), 1));
    } else {
      listing += kSeparators[random() % std::size(kSeparators)];
    }
    // A word needs a byte after it before the next one.
    if (pick < 50 && random() % 8 != 0) listing += ' ';
  }
  return listing;
}

class UnlistLoops : public test_support::EveryKernel {};

// Every kernel's loop reads every listing as the byte-at-a-time loop does:
// the same frames, the same error at the same place, the same counts, whole
// and in pieces. Listings of the program's own making, with every perline
// and gap, run mostly through the fast loop; random ones through both.
TEST_P(UnlistLoops, MatchesPlainLoop) {
  std::mt19937 random(11);
  std::vector<std::string> listings;
  for (const int perline : test_support::kPerlines) {
    for (const int gap : test_support::kGaps) {
      listings.push_back(list(test_support::random_binary_tape(random, 1500), perline, gap));
    }
  }
  for (int i = 0; i < 200; ++i) listings.push_back(random_listing(random, 600, i % 2 == 0));
  for (const std::string& listing : listings) {
    const Reading plain = read_back(Unlisting(unlist_plain), listing);
    const std::size_t cut = random() % (listing.size() + 1);
    ASSERT_EQ(read_back(unlisting(kernel()), listing), plain) << printable(listing);
    ASSERT_EQ(read_back(unlisting(kernel()), listing, {cut, std::min(cut + 13, listing.size())}),
              plain)
        << "cut at " << cut << ": " << printable(listing);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, UnlistLoops, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

}  // namespace
}  // namespace tapewise
