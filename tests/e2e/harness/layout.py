"""The program's window as the tests know it: where the cells and buttons stand
in the client area, the orders in which they are visited, and the texts the
notices show."""

import re

CLIENT_SIZE = (681, 506)
CELL_LEFTS = (32, 92, 149, 213, 269, 333, 389, 445, 509, 565, 621)
CELL_TOPS = (88, 122, 156, 189, 223, 257, 291, 324, 358, 392)
KEY_NUMBERS = (9, 18, 27, 36, 45, 54, 63, 72, 81, 90)
GUESS_BUTTON_RECT = (260, 432, 185, 57)  # BitBtn1, "CIK POGODI ?!?!"
AGAIN_BUTTON_RECT = (24, 464, 75, 25)  # BitBtn2, "Ponovo???"
LABEL20_ORIGIN = (102, 18)
LABEL10_ORIGIN = (62, 50)

NOTICE_TEXTS = (
    "Zamisli jedan dvocifreni broj...",
    "Oduzmi od tog broja cifru jedinica...<< npr 47-7=40 >>",
    "Oduzmi od dobijenog broja cifru desetica... << npr 53-5=48 >>",
)
REVEAL_PREFIX = "Zamislili ste znak  "
TITLE_PATTERN = re.compile(r"^KORVALIN ver 1\.0 by TARLOX software - \S(.*\S)?$")


def cell_place(number):
    """Column and row of a number's cell in the grid."""
    if number == 99:
        return 5, 9
    return number % 11, number // 11


def cell_origin(number):
    column, row = cell_place(number)
    return CELL_LEFTS[column], CELL_TOPS[row]


def _tab_index(number):
    if number == 99:
        return 54
    column, row = cell_place(number)
    return 9 * column + row + (1 if column >= 6 else 0)


# The keyboard's Tab order: the cells down each column (99 right after 93),
# then the guess button and the again button.
TAB_ORDER = tuple(sorted(range(100), key=_tab_index)) + ("guess", "again")
