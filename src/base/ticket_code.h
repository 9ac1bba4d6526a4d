#pragma once

// The ticket code's alphabet and check character, shared by the till and the shop server:
// ten characters of "0123456789ABCDEFGHJKMNPQRSTVWXYZ" (no I, L, O, U), the tenth the check
// character of the first nine. Pure functions; any thread.

#include <string_view>

namespace base {

inline constexpr std::string_view kTicketAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr int kTicketCodeLength = 10;

// Position 0 to 31 of `c` in the alphabet, or -1.
int ticketAlphabetIndex(char c);
// The check character of `body` (alphabet characters only): the alphabet character at the
// sum of position(c_i) x (2i + 1), modulo 32. '\0' when `body` holds another character.
char ticketCheckChar(std::string_view body);
// Ten alphabet characters (upper case only) whose last is the check character of the rest.
bool isTicketCode(std::string_view text);

} // namespace base
