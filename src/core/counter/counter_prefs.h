#pragma once

// The device preferences the counter reads when it opens, with their defaults, and the
// customer display key a device keeps for as long as its preference exists. Value type.

#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {

struct CounterPrefs
{
    double pointValue = 100;
    bool autoPrint = false;
    bool printTwoCopies = false;
    bool useTableOrders = false;
    bool useHoldBills = false;
    QString holdKind = QStringLiteral("repair");
    QString holdA5Style = QStringLiteral("classic");
    QString holdTerms;
    bool carWashMode = false;
    QStringList carWashWorkers;
    double carWashCommission = 0;
    QString printerSize = QStringLiteral("80mm");
    QString shopName = QStringLiteral("Vexlo Plondi");
    QString shopAddress;
    QString shopPhone;
    std::optional<QString> shopLogoPath;
    std::optional<QString> shopQrPath;
    QString notificationSound = QStringLiteral("bell.mp3");
    bool customerDisplayOn = false;
    QString displayKey;

    static CounterPrefs read(const base::Prefs &prefs);
};

// A comma list: parts trimmed, empty parts dropped.
QStringList splitWorkers(const QString &text);

// "d" + epoch ms + a number 0..9998, the number from `random` (the secure source in the
// product: the display link must not be guessable from the time).
QString newDisplayKey(const base::Clock &clock, base::Random &random);

} // namespace core
