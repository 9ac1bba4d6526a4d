#pragma once

// The shop configuration page's settings without widgets: loaded first from the device's
// preference copy, then from the shop's configuration document (read by the counter's own
// reader, CounterConfig, plus the keys only this page uses), compared against a baseline to
// tell unsaved changes, and saved as preference writes and one merge map for the document.
// Text fields hold what is typed; trimming and parsing happen on saving. Value type.

#include "base/json.h"
#include "core/catalogue/category_def.h"
#include "core/money/baht_convert_plan.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace base {
class Prefs;
}

namespace core {

struct ShopConfigForm
{
    QString shopName;
    QString shopAddress;
    QString shopPhone;
    std::optional<QString> logo;
    std::optional<QString> qr;
    QString paymentEmv;
    QString unitLabel = QStringLiteral("ໂຕະ");
    QString tableNumbers;
    QList<TableZone> zones{legacyZone(QStringLiteral("ໂຕະ"), QString())};
    bool geofence = false;
    QString location;
    QString radius = QStringLiteral("150");
    QList<base::Json> stations;
    QList<CategoryDef> categories; // read only; the built-in five until a document has some
    bool multiCurrency = false;
    QString baseCurrency = QStringLiteral("LAK");
    bool agriMode = false;
    bool useTableOrders = false;
    bool useHoldBills = false;
    bool allowNegativeStock = false;
    QString holdKind = QStringLiteral("repair");
    QString holdA5Style = QStringLiteral("classic");
    QString holdTerms;
    bool webOrdersOpen = true;
    bool allowCod = true;
    QString menuView = QStringLiteral("auto");
    bool carWashMode = false;
    QString carWashWorkers;
    QString carWashCommission;
    // A switch to baht waiting for the save (not compared: the base currency it set is).
    std::optional<BahtConversion> pendingBaht;
    std::array<QString, 3> rates{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}; // THB, USD, CNY

    ShopConfigForm();

    // The preference stage: every setting with a device copy.
    void applyPrefs(const base::Prefs &prefs);
    // The document stage; base::DecodeError on a value of the wrong type, and then nothing
    // of the stage is applied.
    void applyDocument(const base::Json &doc);

    // The comparison text of every compared setting, U+0001 between them.
    QString snap() const;

    // The preference writes of a save, in order; a baht shop's multi-currency goes off first.
    // The caller sets the shop's finance to the base currency.
    void savePrefs(base::Prefs &prefs);
    // The document's merge map, in key order. `bahtSinceMs` is written as baseCcySince when set
    // and the shop counts in baht.
    base::Json mergeMap(std::optional<qint64> bahtSinceMs = std::nullopt) const;

    // The rate fields parsed, by code (0 for a field that is not a number).
    std::map<QString, double> rateMap() const;
    // Takes over the zones editor's list: the unit label and table numbers follow its first
    // plain zone, else its first zone; an empty list leaves both.
    void setZones(const QList<TableZone> &list);

    // Codes of `rates`, in order.
    static const std::array<QString, 3> &rateCodes();

private:
    void readDocument(const base::Json &doc);
};

// The baseline a page compares with: not dirty before the first arm.
class ShopConfigBaseline
{
public:
    void arm(const ShopConfigForm &form) { _baseline = form.snap(); }
    bool isDirty(const ShopConfigForm &form) const { return !_baseline.isEmpty() && form.snap() != _baseline; }

private:
    QString _baseline;
};

} // namespace core
