/*
 * Checks a ticket code by recomputing its last character from a weighted sum over the others.
 */
#include "base/ticket_code.h"

namespace base {

int ticketAlphabetIndex(char c)
{
    const size_t at = kTicketAlphabet.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

char ticketCheckChar(std::string_view body)
{
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        const int at = ticketAlphabetIndex(body[i]);
        if (at < 0)
            return '\0';
        // Odd weights can be inverted modulo 32, so changing one character changes the result:
        // "01" sums to 3, "02" to 6.
        sum += at * int(2 * i + 1);
    }
    return kTicketAlphabet[size_t(sum % int(kTicketAlphabet.size()))];
}

bool isTicketCode(std::string_view text)
{
    if (text.size() != size_t(kTicketCodeLength))
        return false;
    const char check = ticketCheckChar(text.substr(0, kTicketCodeLength - 1));
    return check != '\0' && text.back() == check;
}

} // namespace base
