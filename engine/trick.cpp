/*
 * Deals random symbols, then puts one secret symbol on the key numbers; a global keeps it until
 * the reveal empties the grid and shows it.
 */
#include "engine/trick.h"

#include "engine/numbertable.h"

namespace korvalin {

Symbol SecretSymbol = 0;

std::string SymbolText(Symbol symbol)
{
    if (symbol == 0)
        return {};
    return std::string(1, static_cast<char>(symbol));
}

void StartTrick(TrickHost& host, RandomSource& random)
{
    host.ShowNotice(FirstInstruction);
    host.ShowNotice(SecondInstruction);
    host.ShowNotice(ThirdInstruction);

    random.ReseedFromClock();
    for (int number : FillOrder)
        host.SetCellText(number, SymbolText(static_cast<Symbol>(random.RandomBelow(SymbolRange))));

    SecretSymbol = static_cast<Symbol>(random.RandomBelow(SymbolRange));
    const std::string secret = SymbolText(SecretSymbol);
    // Must follow the full deal, which would overwrite these cells. Taking both digits away leaves
    // nine times the tens digit: 47 - 7 - 4 = 36, a key number.
    for (int number : KeyNumbers)
        host.SetCellText(number, secret);

    host.FocusGuessButton();
}

void RevealSymbol(TrickHost& host)
{
    for (int number : FillOrder)
        host.SetCellText(number, std::string());
    host.ShowNotice(RevealPrefix + SymbolText(SecretSymbol));
}

} // namespace korvalin
