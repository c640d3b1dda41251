// How the match shows an amount: the whole number in decimal with "," between groups of three
// digits and no decimals ("N0": 12500 shows as 12,500, -1500 as -1,500), and the way a shown
// amount is read back (every "," removed, the rest parsed), so a count animation can start from
// what the player sees.
#pragma once

#include <optional>
#include <string>

namespace AmountText {

std::string Format(int amount);
// The number a text shows; none when, with its "," removed, it is not a whole number that fits
// an int (only a scene set-up fault can put such a text on the HUD).
std::optional<int> Parse(const std::string& text);

}  // namespace AmountText
