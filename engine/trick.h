// The trick itself: dealing the symbols with one secret symbol on the ten key
// numbers, and revealing it. It reaches the window and the generator only
// through the two small interfaces below.
#pragma once

#include <cstdint>
#include <string>

namespace korvalin {

// An 8-bit character code 0..254; 255 is never drawn.
using Symbol = std::uint8_t;

inline constexpr int SymbolRange = 255;

// The one symbol that outlives a trick: written by StartTrick, read by RevealSymbol.
extern Symbol SecretSymbol;

inline constexpr char FirstInstruction[] = "Zamisli jedan dvocifreni broj...";
inline constexpr char SecondInstruction[] = "Oduzmi od tog broja cifru jedinica...<< npr 47-7=40 >>";
inline constexpr char ThirdInstruction[] = "Oduzmi od dobijenog broja cifru desetica... << npr 53-5=48 >>";
inline constexpr char RevealPrefix[] = "Zamislili ste znak  ";

// The one-character 8-bit text of a symbol; code 0 ends a text, so it is empty.
std::string SymbolText(Symbol symbol);

// What the trick needs of the window. Texts are 8-bit strings.
class TrickHost {
public:
    virtual ~TrickHost() = default;
    virtual void ShowNotice(const std::string& text) = 0;
    virtual void SetCellText(int number, const std::string& text) = 0;
    virtual void FocusGuessButton() = 0;
};

// What the trick needs of the pseudo-random generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void ReseedFromClock() = 0;
    // An integer drawn uniformly from 0 to range - 1.
    virtual int RandomBelow(int range) = 0;
};

void StartTrick(TrickHost& host, RandomSource& random);
void RevealSymbol(TrickHost& host);

// The face of the engine that the window is given, so that the window can be
// tested without the real trick.
class TrickEngine {
public:
    virtual ~TrickEngine() = default;
    virtual void StartTrick(TrickHost& host) = 0;
    virtual void RevealSymbol(TrickHost& host) = 0;
};

// The real engine: the free functions above with one generator.
class Trick final : public TrickEngine {
public:
    explicit Trick(RandomSource& random) : m_random(random) {}
    void StartTrick(TrickHost& host) override { korvalin::StartTrick(host, m_random); }
    void RevealSymbol(TrickHost& host) override { korvalin::RevealSymbol(host); }

private:
    RandomSource& m_random;
};

} // namespace korvalin
