/*
 * Turns a shop configuration document into a TaxSettings value and back. Reading starts from the
 * defaults and replaces a field only with a value that passes its check, so one bad key leaves the
 * others usable. Writing sets all five keys each time, and copyWith builds a new value through the
 * full constructor.
 */
#include "core/tax/tax_settings.h"

#include "core/common/field_reader.h"
#include "core/tax/lump_estimate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

QString configText(const base::Json &config, std::string_view key)
{
    return FieldReader(config).anyText(key);
}

} // namespace

// Takes the values as given; the checks on mode, lump type and rate are made in fromConfig alone.
TaxSettings::TaxSettings(
        QString mode, QString lumpType, double vatRate, QString taxId, QSet<QString> exempt)
    : _mode(std::move(mode))
    , _lumpType(std::move(lumpType))
    , _vatRate(vatRate)
    , _taxId(std::move(taxId))
    , _exempt(std::move(exempt))
{ }

TaxSettings TaxSettings::fromConfig(const base::Json &config)
{
    TaxSettings s;
    const QString mode = configText(config, "taxMode");
    if (mode == u"none" || mode == u"lump" || mode == u"vat")
        s._mode = mode;
    const QString lumpType = configText(config, "lumpType");
    if (lumpTypeOf(lumpType))
        s._lumpType = lumpType;
    const base::Json *rate = FieldReader(config).find("vatRate");
    const std::optional<double> r = rate ? FieldReader::numberOf(*rate) : std::nullopt;
    // Both ends are accepted: 0 and 30 stay, while 31, -1, infinity, unreadable text or a missing
    // key give 10.
    s._vatRate = (r && std::isfinite(*r) && *r >= 0 && *r <= 30) ? *r : 10.0;
    s._taxId = configText(config, "taxId").trimmed();
    if (const base::Json *list = FieldReader(config).find("vatExempt"); list && list->is_array()) {
        for (const base::Json &e : *list) {
            if (e.is_null())
                continue;
            const QString id = FieldReader::textOf(e);
            if (!id.isEmpty())
                s._exempt.insert(id);
        }
    }
    return s;
}

base::Json TaxSettings::toConfig() const
{
    QStringList ids(_exempt.cbegin(), _exempt.cend());
    // A QSet has no fixed iteration order; sorting makes equal settings write the same list.
    std::sort(ids.begin(), ids.end());
    base::Json exempt = base::Json::array();
    for (const QString &id : ids)
        exempt.push_back(base::toStd(id));
    base::Json out = base::Json::object();
    out["taxMode"] = base::toStd(_mode);
    out["lumpType"] = base::toStd(_lumpType);
    out["vatRate"] = base::jReal(_vatRate);
    out["taxId"] = base::toStd(_taxId);
    out["vatExempt"] = std::move(exempt);
    return out;
}

TaxSettings TaxSettings::copyWith(const Changes &c) const
{
    return TaxSettings(c.mode.value_or(_mode), c.lumpType.value_or(_lumpType),
            c.vatRate.value_or(_vatRate), c.taxId.value_or(_taxId), c.exempt.value_or(_exempt));
}

} // namespace core
