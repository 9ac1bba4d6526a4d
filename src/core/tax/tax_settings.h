#pragma once

// The shop's tax settings: no tax, a lump-sum tax on turnover, or VAT included in prices.
// Read from and written to the shop configuration document (keys taxMode, lumpType, vatRate,
// taxId, vatExempt). Reading never throws: configuration written by older or foreign devices
// must not stop the sale screen, so what does not fit falls back to the defaults.
// Immutable value type.

#include "base/json.h"

#include <QSet>
#include <QString>

#include <optional>

namespace core {

class TaxSettings
{
public:
    TaxSettings() = default;
    TaxSettings(
            QString mode, QString lumpType, double vatRate, QString taxId, QSet<QString> exempt);

    const QString &mode() const { return _mode; } // "none", "lump" or "vat"
    const QString &lumpType() const { return _lumpType; } // "production", "trade" or "service"
    double vatRate() const { return _vatRate; } // percent, 0..30
    const QString &taxId() const { return _taxId; } // trimmed
    const QSet<QString> &exempt() const { return _exempt; } // product ids sold without VAT

    bool isVat() const { return _mode == u"vat" && _vatRate > 0; }
    bool isLump() const { return _mode == u"lump"; }

    static TaxSettings fromConfig(const base::Json &config);
    // The five configuration keys; the exempt ids sorted.
    base::Json toConfig() const;

    struct Changes
    {
        std::optional<QString> mode{}, lumpType{};
        std::optional<double> vatRate{};
        std::optional<QString> taxId{};
        std::optional<QSet<QString>> exempt{};
    };
    TaxSettings copyWith(const Changes &changes) const;

private:
    QString _mode = QStringLiteral("none");
    QString _lumpType = QStringLiteral("trade");
    double _vatRate = 10;
    QString _taxId;
    QSet<QString> _exempt;
};

} // namespace core
