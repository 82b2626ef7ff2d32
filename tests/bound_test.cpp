// to_bound, the conversion of an argument's text to First or Last, against
// a table of texts and the values the tool takes from them: digits, signs,
// blanks, no digits at all, and numbers that wrap modulo 2^32. A new form of
// argument text is a new row here.
#include "bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct Conversion {
    std::string text;
    std::uint32_t bound;
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class BoundConversion : public testing::TestWithParam<Conversion> {};

// Each text is followed, past its terminating NUL, by the digits 77, as an
// argument is by the next one in memory: a conversion that read on past the
// end (taking the NUL for a blank or a digit) would take them. Without them
// it would read whatever followed, and "" and " " could pass by luck.
TEST_P(BoundConversion, ConvertsLikeTheTool) {
    const std::string text_then_more = GetParam().text + '\0' + "77";
    EXPECT_EQ(to_bound(text_then_more.c_str()), GetParam().bound) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Digits, BoundConversion,
    testing::Values(Conversion{"0", 0}, Conversion{"20", 20}, Conversion{"00042", 42},
                    Conversion{"12abc", 12}, Conversion{"4294967295", 4294967295U},
                    Conversion{"2147483648", 2147483648U}, Conversion{"1.5", 1},
                    Conversion{"7 8", 7}, Conversion{"0x10", 0}, Conversion{"1e3", 1},
                    // more than 20 digits, all read
                    Conversion{"0000000000000000000000000000000000000005", 5}));

// Overflow is not detected: every digit wraps the value modulo 2^32.
INSTANTIATE_TEST_SUITE_P(Wrapping, BoundConversion,
                         testing::Values(Conversion{"4294967296", 0}, Conversion{"4294967297", 1},
                                         Conversion{"42949672950", 4294967286U},
                                         Conversion{"99999999999999999999", 1661992959U},
                                         Conversion{"18446744073709551616", 0},
                                         Conversion{"18446744073709551621", 5},
                                         // 21 digits; the first 20 alone give 2576980377
                                         Conversion{"100000000002632974336", 0}));

INSTANTIATE_TEST_SUITE_P(Signs, BoundConversion,
                         testing::Values(Conversion{"-5", 4294967291U}, Conversion{"+7", 7},
                                         Conversion{"-0", 0}, Conversion{"-4294967295", 1},
                                         Conversion{"-4294967296", 0}, Conversion{"+-3", 0},
                                         Conversion{"--3", 0}, Conversion{"- 5", 0},
                                         Conversion{"-", 0}, Conversion{"+", 0}));

INSTANTIATE_TEST_SUITE_P(NoDigits, BoundConversion,
                         testing::Values(Conversion{"", 0}, Conversion{"abc", 0},
                                         Conversion{" ", 0},
                                         Conversion{"\xEF\xBC\x93", 0}  // a full-width digit three
                                         ));

// Only HT, LF, VT, FF, CR and space are skipped; bytes such as 0x85 (NEL),
// 0xA0 (no-break space) and 0x1C stop the conversion at once.
INSTANTIATE_TEST_SUITE_P(WhiteSpace, BoundConversion,
                         testing::Values(Conversion{" +7", 7}, Conversion{"\t\n\v\f\r 9", 9},
                                         Conversion{"  -1", 4294967295U},
                                         Conversion{"\x85"
                                                    "5",
                                                    0},
                                         Conversion{"\xA0"
                                                    "5",
                                                    0},
                                         Conversion{"\x1C"
                                                    "5",
                                                    0},
                                         Conversion{"\x08"
                                                    "5",
                                                    0},
                                         Conversion{"\x0E"
                                                    "5",
                                                    0},
                                         Conversion{"+ 5", 0}, Conversion{"5 ", 5}));

}  // namespace
