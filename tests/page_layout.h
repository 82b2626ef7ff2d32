#pragma once

// The tests' own model of how the row engine lays a range's rows out in
// pieces, written apart from src/table_rows.cpp: a five-row block where all
// five of its rows are still to come and its hundred values have one count
// of digits, kLowestBlockWidth or more; a single row everywhere else. A
// change to the rule is made in the engine and here.
//
// What takes the rule from here, and what asks the engine instead:
// - tests/table_rows_test.cpp holds the engine to the model.
//   TableRows.LaysRowsOutAsTheModel and the fill sweeps
//   (Ranges/FillWithinAWidth.*, Powers/FillAcrossAPowerOfTen.*) check where
//   its pieces end against piece_end() and is_block(), naming this file
//   when the two disagree; the sweeps and
//   TableRows.StepsFromEveryStartWithEveryCarry choose their widths and
//   ranges by has_blocks().
// - tests/page_file_test.cpp's buffer-end sweep (PageBufferEnds) works its
//   pages out in blocks of kBlockRows rows, and fails if has_blocks() no
//   longer lays the nine- and ten-digit blocks they are made of; whether a
//   block or a row came after a buffer's end, it asks the engine
//   (engine_puts_a_block()).
// - The page fuzzer (tests/fuzz/page_fuzz.cpp) takes nothing from here: it
//   counts what its pages reach by the engine's own tally
//   (TableRows::tally()).
#include <cstddef>
#include <cstdint>

#include "page_text.h"

namespace layout {

inline constexpr std::uint64_t kRowValues = kCellsPerRow;
inline constexpr std::uint64_t kBlockRows = 5;
inline constexpr std::uint64_t kBlockValues = kBlockRows * kRowValues;
// The fewest digits a block's numbers have. Three is the least there can
// be: a hundred values of one count of digits have at least three.
inline constexpr std::size_t kLowestBlockWidth = 3;

inline std::size_t digit_count(std::uint64_t value) {
    std::size_t count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// Whether the piece from row start `row`, in a range whose rows start below
// `last`, is a block.
inline bool is_block(std::uint64_t row, std::uint64_t last) {
    const std::uint64_t last_row = row + kBlockValues - kRowValues;
    const std::size_t width = digit_count(row);
    return last_row < last && width >= kLowestBlockWidth &&
           width == digit_count(row + kBlockValues - 1);
}

// The row start just past the piece from `row`.
inline std::uint64_t piece_end(std::uint64_t row, std::uint64_t last) {
    return row + (is_block(row, last) ? kBlockValues : kRowValues);
}

// Whether the model lays blocks among numbers of `width` digits (1 to
// kMaxDigits): whether a block stands at the first row start of that width,
// in a range that runs on to the end of the width.
inline bool has_blocks(std::size_t width) {
    std::uint64_t lowest = 1;
    for (std::size_t digit = 1; digit < width; ++digit) lowest *= 10;
    return is_block(lowest, 10 * lowest);
}

}  // namespace layout
