/*
 * Builds byte filling and random text on the virtual bounded(), so a subclass need only supply
 * that one draw. The secure source also replaces fill() to use whole 32-bit words.
 */
#include "base/random.h"

#include <QRandomGenerator>

namespace base {

void Random::fill(void *bytes, qsizetype n)
{
    auto *p = static_cast<unsigned char *>(bytes);
    for (qsizetype i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(bounded(256));
}

QString Random::chars(int n, QStringView alphabet)
{
    QString out;
    out.reserve(n);
    // The alphabet must not be empty, since its size becomes the bound.
    for (int i = 0; i < n; ++i)
        out.append(alphabet.at(bounded(quint32(alphabet.size()))));
    return out;
}

quint32 SecureRandom::bounded(quint32 bound)
{
    return QRandomGenerator::system()->bounded(bound);
}

void SecureRandom::fill(void *bytes, qsizetype n)
{
    auto *p = static_cast<unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const quint32 v = QRandomGenerator::system()->generate();
        // Spends each word low byte first: for n = 6, the first word gives four bytes and the
        // second gives two.
        for (int k = 0; k < 4 && i < n; ++k, ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * k));
    }
}

quint32 SeededRandom::bounded(quint32 bound)
{
    // The distribution includes both ends, hence bound - 1: a bound of 10 gives 0 to 9.
    std::uniform_int_distribution<quint32> dist(0, bound - 1);
    return dist(_engine);
}

} // namespace base
