// The number table against the grid, key and fill tables written out by hand.
#include "engine/numbertable.h"

#include <QtTest>

#include <set>

using namespace korvalin;

namespace {

// The cell K at each place of the grid, as laid out; 0 marks an empty place.
constexpr int GridK[RowCount][ColumnCount] = {
    {1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101}, {2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 102},
    {3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103}, {4, 14, 24, 34, 44, 54, 64, 74, 84, 94, 104},
    {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 105}, {6, 16, 26, 36, 46, 56, 66, 76, 86, 96, 106},
    {7, 17, 27, 37, 47, 57, 67, 77, 87, 97, 107}, {8, 18, 28, 38, 48, 58, 68, 78, 88, 98, 108},
    {9, 19, 29, 39, 49, 59, 69, 79, 89, 99, 109}, {0, 0, 0, 0, 0, 60, 0, 0, 0, 0, 0},
};

// The entry of a number 0..99.
const NumberCell& cellOfNumber(int number)
{
    // The index is the number itself, a rule everyNumberOnceInItsPlace checks by comparing each
    // entry's number with its index.
    return NumberTable.at(number);
}

// The entry at a fill position 1..100.
const NumberCell& cellAtFillPosition(int position)
{
    // Positions count from 1 but FillOrder from 0: position 50 reads FillOrder[49], which is 54,
    // and so gives the entry of 54.
    return NumberTable.at(FillOrder.at(position - 1));
}

// The numbers in fill order, as dealt and emptied.
constexpr int FillNumbers[NumberCount] = {
    0,  11, 22, 33, 44, 55, 66, 77, 88, 10, 1,  12, 23, 34, 45, 56, 67, 78, 89, 21, 2,  13, 24, 35, 46,
    57, 68, 79, 90, 32, 3,  14, 25, 36, 47, 58, 69, 80, 91, 43, 4,  15, 26, 37, 48, 59, 70, 81, 92, 54,
    5,  16, 27, 38, 49, 60, 71, 82, 93, 99, 6,  17, 28, 39, 50, 61, 72, 83, 94, 65, 7,  18, 29, 40, 51,
    62, 73, 84, 95, 76, 8,  19, 30, 41, 52, 63, 74, 85, 96, 87, 9,  20, 31, 42, 53, 64, 75, 86, 97, 98,
};

} // namespace

// Checks the table from two sides: whole-table rules (uniqueness, order, lookups that agree) and
// single entries against values written out by hand. A slot named with _data supplies the rows for
// the slot of the same name without it.
class TestNumberTable : public QObject {
    Q_OBJECT
private slots:
    void everyNumberOnceInItsPlace();
    void grid_data();
    void grid();
    void entries_data();
    void entries();
    void keyNumbersInKeyOrder();
    void fillOrder();
    void lookUpsAgree();
};

void TestNumberTable::everyNumberOnceInItsPlace()
{
    // Sets drop duplicates, so a size of 100 after 100 inserts proves that no value came twice.
    std::set<int> numbers, ks, fills;
    for (int i = 0; i < NumberCount; ++i) {
        const NumberCell& c = NumberTable[i];
        QCOMPARE(c.number, i);
        numbers.insert(c.number);
        ks.insert(c.k);
        fills.insert(c.fillPosition);
    }
    QCOMPARE(numbers.size(), size_t(100));
    QCOMPARE(ks.size(), size_t(100));
    QCOMPARE(fills.size(), size_t(100));
    // With 100 distinct positions, a lowest of 1 and a highest of 100 leave no gap: each position
    // from 1 to 100 is used once.
    QCOMPARE(*fills.begin(), 1);
    QCOMPARE(*fills.rbegin(), 100);
    // K = 10, 20, ... 100 (but 60) name no number: 10 and 20 are the instruction lines.
    for (int k : {10, 20, 30, 40, 50, 70, 80, 90, 100})
        QVERIFY2(!ks.count(k), qPrintable(QString::number(k)));
    // No number stands where the grid has an empty place (row 9 holds 99 alone).
    for (const NumberCell& c : NumberTable)
        QVERIFY2(GridK[c.row][c.column] != 0, qPrintable(QString::number(c.number)));
}

void TestNumberTable::grid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("k");
    // One row per filled place: 9 full rows of 11 and the single place in row 9 make 100. The row
    // name carries the place, such as r4-c10.
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            if (GridK[r][c] != 0)
                QTest::addRow("r%d-c%d", r, c) << r << c << GridK[r][c];
}

void TestNumberTable::grid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, k);
    // Rows 0 to 8 count on by 11, so row 4, column 10 holds 11 * 4 + 10 = 54. Row 9 needs its own
    // case: its one place is in column 5, where the formula would give 104.
    const int number = row == 9 ? 99 : 11 * row + column;
    const NumberCell& cell = cellOfNumber(number);
    QCOMPARE(cell.row, row);
    QCOMPARE(cell.column, column);
    QCOMPARE(cell.k, k);
    // Both names are built from K, not from the number: 54 has K 105 and so Edit105 and Label105.
    QCOMPARE(QString::fromStdString(cell.cell()), QStringLiteral("Edit%1").arg(k));
    QCOMPARE(QString::fromStdString(cell.label()), QStringLiteral("Label%1").arg(k));
}

void TestNumberTable::entries_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("key");
    // The values go in the order the columns were added: number, column, row, cell, fill, key. A
    // key of 0 means the number is not a key.
    QTest::newRow("99 alone in row 9") << 99 << 5 << 9 << "Edit60" << 60 << 0;
    QTest::newRow("10 heads column 10") << 10 << 10 << 0 << "Edit101" << 10 << 0;
    QTest::newRow("54 key in column 10") << 54 << 10 << 4 << "Edit105" << 50 << 6;
    QTest::newRow("45 key beside it") << 45 << 1 << 4 << "Edit15" << 15 << 5;
    QTest::newRow("0 multiple of 9, no key") << 0 << 0 << 0 << "Edit1" << 1 << 0;
    QTest::newRow("90 last key") << 90 << 2 << 8 << "Edit29" << 29 << 10;
    QTest::newRow("9 first key") << 9 << 9 << 0 << "Edit91" << 91 << 1;
    // Fill position equals K except in column 10, whose numbers take the multiples of ten that the
    // grid leaves out. 60 is not free, since 99 has it, so 54 is at 50 and 65 goes on at 70.
    QTest::newRow("65 column 10 after gap") << 65 << 10 << 5 << "Edit106" << 70 << 0;
    QTest::newRow("98 last of all") << 98 << 10 << 8 << "Edit109" << 100 << 0;
    QTest::newRow("93 above 99") << 93 << 5 << 8 << "Edit59" << 59 << 0;
}

void TestNumberTable::entries()
{
    QFETCH(int, number);
    const NumberCell& c = cellOfNumber(number);
    // QTEST fetches the expected value from the named column itself, so only the number needs a
    // QFETCH.
    QTEST(c.column, "column");
    QTEST(c.row, "row");
    QTEST(QString::fromStdString(c.cell()), "cell");
    QTEST(c.fillPosition, "fill");
    QTEST(c.keyPosition, "key");
}

void TestNumberTable::keyNumbersInKeyOrder()
{
    const int expectedCells[KeyCount] = {91, 72, 53, 34, 15, 105, 86, 67, 48, 29};
    // Differs from the cells above only for 54, the key in column 10: its K is 105, its fill
    // position 50.
    const int expectedFill[KeyCount] = {91, 72, 53, 34, 15, 50, 86, 67, 48, 29};
    std::set<int> columns;
    int keysSeen = 0;
    const std::array<int, KeyCount> expectedNumbers = {9, 18, 27, 36, 45, 54, 63, 72, 81, 90};
    QCOMPARE(KeyNumbers, expectedNumbers);
    for (int i = 0; i < KeyCount; ++i) {
        // Key i is 9 * (i + 1), so i = 5 gives 54 with key position 6.
        const NumberCell& c = cellOfNumber(KeyNumbers[i]);
        QCOMPARE(c.number, 9 * (i + 1));
        QCOMPARE(c.keyPosition, i + 1);
        QCOMPARE(c.k, expectedCells[i]);
        QCOMPARE(c.fillPosition, expectedFill[i]);
        columns.insert(c.column);
    }
    // The loop above sees only the ten listed keys. Counting over the whole table also catches a
    // number marked as a key that is not in KeyNumbers.
    for (const NumberCell& c : NumberTable)
        keysSeen += c.isKey();
    QCOMPARE(keysSeen, KeyCount);
    // Ten different columns out of eleven, and not column 0, mean exactly one key in each of
    // columns 1 to 10.
    QCOMPARE(columns.size(), size_t(10));
    QVERIFY(!columns.count(0));
}

void TestNumberTable::fillOrder()
{
    for (int p = 1; p <= NumberCount; ++p) {
        QCOMPARE(FillOrder[p - 1], FillNumbers[p - 1]);
        // FillOrder and the entries' fillPosition hold the same order in opposite directions; this
        // checks that one undoes the other.
        QCOMPARE(cellAtFillPosition(p).fillPosition, p);
    }
}

void TestNumberTable::lookUpsAgree()
{
    for (const NumberCell& c : NumberTable) {
        QCOMPARE(cellAtFillPosition(c.fillPosition).number, c.number);
        // Compares addresses, not values: the lookup must hand back the table's own entry, not an
        // equal copy.
        QCOMPARE(&cellOfNumber(c.number), &c);
    }
}

QTEST_APPLESS_MAIN(TestNumberTable)
#include "tst_numbertable.moc"
