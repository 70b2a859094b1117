// The fixed table of the numbers 0 to 99: where each stands in the grid, the
// name of its label and cell, and its places in the fill order and key order.
#pragma once

#include <array>
#include <string>

namespace korvalin {

// One number of the table. Plain constant data; see numberTable().
struct NumberCell {
    int number = 0;       // 0..99
    int column = 0;       // 0..10, from the left
    int row = 0;          // 0..9, from the top
    int k = 0;            // the K of LabelK and EditK
    int fillPosition = 0; // 1..100, place in FillOrder
    int keyPosition = 0;  // 1..10 for the key numbers, 0 for the others

    constexpr bool isKey() const { return keyPosition != 0; }
    std::string label() const { return "Label" + std::to_string(k); }
    std::string cell() const { return "Edit" + std::to_string(k); }
};

inline constexpr int NumberCount = 100;
inline constexpr int KeyCount = 10;
inline constexpr int ColumnCount = 11;
inline constexpr int RowCount = 10;

namespace detail {

constexpr int columnOf(int n)
{
    return n == 99 ? 5 : n % 11;
}
constexpr int rowOf(int n)
{
    return n == 99 ? 9 : n / 11;
}

constexpr int kOf(int column, int row)
{
    return column == 10 ? 101 + row : 10 * column + row + 1;
}

// Positions are K itself, except that the column-10 cells take the places
// 10, 20, ... 50 and 70, ... 100 that no K of columns 0 to 9 uses.
constexpr int fillPositionOf(int column, int row)
{
    if (column != 10)
        return kOf(column, row);
    return row < 5 ? 10 * (row + 1) : 10 * (row + 2);
}

constexpr int keyPositionOf(int n)
{
    return (n >= 9 && n <= 90 && n % 9 == 0) ? n / 9 : 0;
}

constexpr std::array<NumberCell, NumberCount> makeTable()
{
    std::array<NumberCell, NumberCount> table{};
    for (int n = 0; n < NumberCount; ++n) {
        const int c = columnOf(n);
        const int r = rowOf(n);
        table[n] = NumberCell{n, c, r, kOf(c, r), fillPositionOf(c, r), keyPositionOf(n)};
    }
    return table;
}

constexpr std::array<int, KeyCount> makeKeyNumbers(const std::array<NumberCell, NumberCount>& table)
{
    std::array<int, KeyCount> keys{};
    for (const NumberCell& cell : table)
        if (cell.isKey())
            keys[cell.keyPosition - 1] = cell.number;
    return keys;
}

constexpr std::array<int, NumberCount> makeFillOrder(const std::array<NumberCell, NumberCount>& table)
{
    std::array<int, NumberCount> order{};
    for (const NumberCell& cell : table)
        order[cell.fillPosition - 1] = cell.number;
    return order;
}

} // namespace detail

// The hundred entries, indexed by number.
inline constexpr std::array<NumberCell, NumberCount> NumberTable = detail::makeTable();

// The numbers in the order in which cells are dealt and emptied.
inline constexpr std::array<int, NumberCount> FillOrder = detail::makeFillOrder(NumberTable);

// The multiples of 9 from 9 to 90 that share the secret symbol, in key order:
// the table's key cells, so that the rule lives in keyPositionOf() alone.
inline constexpr std::array<int, KeyCount> KeyNumbers = detail::makeKeyNumbers(NumberTable);

} // namespace korvalin
