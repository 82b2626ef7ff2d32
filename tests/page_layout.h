#pragma once

// The tests' own model of how the row engine lays a range's rows out in
// pieces, written apart from src/table_rows.cpp: a five-row block where all
// five of its rows are still to come and its hundred values have one count
// of digits (three or more, as any hundred values of one count have), and a
// single row everywhere else. table_rows_test holds the engine to it: a fill
// that ends inside one of these pieces fails. No GoogleTest here, so that
// the page fuzzer can use it too.
#include <cstddef>
#include <cstdint>

#include "page_text.h"

namespace layout {

inline constexpr std::uint64_t kRowValues = kCellsPerRow;
inline constexpr std::uint64_t kBlockRows = 5;
inline constexpr std::uint64_t kBlockValues = kBlockRows * kRowValues;

inline std::size_t digit_count(std::uint64_t value) {
    std::size_t count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// Whether the piece from row start `row`, in a range whose rows start below
// `last`, is a block.
inline bool is_block(std::uint64_t row, std::uint64_t last) {
    const std::uint64_t last_row = row + kBlockValues - kRowValues;
    return last_row < last && digit_count(row) == digit_count(row + kBlockValues - 1);
}

// The row start just past the piece from `row`.
inline std::uint64_t piece_end(std::uint64_t row, std::uint64_t last) {
    return row + (is_block(row, last) ? kBlockValues : kRowValues);
}

}  // namespace layout
