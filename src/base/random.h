#pragma once

#include <QString>
#include <QStringView>

#include <random>

namespace base {

// Random source behind a seam: secure (the operating system's generator) in the product,
// seeded in tests that must repeat.
class Random
{
public:
    virtual ~Random() = default;
    // Uniform in [0, bound); bound > 0.
    virtual quint32 bounded(quint32 bound) = 0;
    virtual void fill(void *bytes, qsizetype n);

    // `n` characters drawn uniformly from `alphabet`.
    QString chars(int n, QStringView alphabet);
};

// The operating system's cryptographically secure generator; the program makes one and hands
// it down.
class SecureRandom final : public Random
{
public:
    quint32 bounded(quint32 bound) override;
    void fill(void *bytes, qsizetype n) override;
};

class SeededRandom final : public Random
{
public:
    explicit SeededRandom(quint64 seed) : _engine(seed) {}
    quint32 bounded(quint32 bound) override;

private:
    std::mt19937_64 _engine;
};

// The 36-character alphabet of generated ids.
inline constexpr QStringView kIdAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace base
