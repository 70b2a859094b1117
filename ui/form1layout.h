// The pixel edges of the number grid, the instruction lines and the buttons,
// in device-independent pixels of the window's client area.
#pragma once

#include "engine/numbertable.h"

#include <QRect>

#include <array>

namespace korvalin::layout {

inline constexpr QSize ClientSize(681, 506);

struct ColumnEdges {
    int twoDigitLabelLeft;
    int oneDigitLabelLeft; // only row 0 of columns 0 to 9 holds a one-digit number
    int cellLeft;
};

inline constexpr std::array<ColumnEdges, ColumnCount> Columns = {{
    {18, 23, 32},
    {79, 84, 92},
    {135, 140, 149},
    {200, 205, 213},
    {256, 261, 269},
    {320, 325, 333},
    {376, 381, 389},
    {432, 437, 445},
    {496, 501, 509},
    {552, 557, 565},
    {608, 0, 621},
}};

struct RowEdges {
    int labelTop;
    int cellTop;
};

inline constexpr std::array<RowEdges, RowCount> Rows = {{
    {92, 88},
    {126, 122},
    {160, 156},
    {193, 189},
    {227, 223},
    {261, 257},
    {295, 291},
    {328, 324},
    {362, 358},
    {396, 392},
}};

inline constexpr int CellWidth = 41;
inline constexpr int CellHeightOverLine = 8; // a cell is its font's line height plus 8

inline constexpr QPoint Label20Pos(102, 18);
inline constexpr QPoint Label10Pos(62, 50);
inline constexpr QRect BitBtn1Rect(260, 432, 185, 57);
inline constexpr QRect BitBtn2Rect(24, 464, 75, 25);

inline constexpr QPoint labelPos(const NumberCell& c)
{
    const ColumnEdges& col = Columns[c.column];
    return {c.number < 10 ? col.oneDigitLabelLeft : col.twoDigitLabelLeft, Rows[c.row].labelTop};
}

inline constexpr QPoint cellPos(const NumberCell& c)
{
    return {Columns[c.column].cellLeft, Rows[c.row].cellTop};
}

// Cells take the focus in ascending K: down each column, 99 right after 93.
inline constexpr int tabOrder(const NumberCell& c)
{
    if (c.number == 99)
        return 54;
    return 9 * c.column + c.row + (c.column >= 6 ? 1 : 0);
}

} // namespace korvalin::layout
