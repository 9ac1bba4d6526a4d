/*
 * Turns the settings form into what the page displays, and the station editor's input into JSON.
 * One fixed section table drives the search: setQuery normalises the typed text once, and isShown,
 * isOpen and nothingShown all test sections against that stored query. sectionSummary and
 * holdA5Sample only read the form, so they have to be called again after an edit to follow it. For
 * stations, edited builds an entry or refuses a blank name, and put then stores an entry in the
 * caller's list by its id.
 */
#include "core/shopconfig/shop_config_sections.h"

#include "core/holds/hold_kind.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/shopconfig/shop_config_form.h"

namespace core {

namespace {

// The words arrive as narrow literals holding Lao text, so this source must stay UTF-8 for
// fromUtf8 to decode them.
QStringList wordList(std::initializer_list<const char *> words)
{
    QStringList out;
    for (const char *w : words)
        out << QString::fromUtf8(w);
    return out;
}

// A value that is not a string gives an empty text here, where get() alone would throw.
QString textOfJson(const base::Json &v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

} // namespace

// The query must already be lower-cased, as setQuery leaves it; only the searched text is lowered
// here. The words are joined by blanks, so a query can run across two neighbours: "vat tax" finds
// the money section, while "qr" finds both money and online.
bool ShopConfigSection::matches(const QString &query) const
{
    if (query.isEmpty())
        return true;
    return (title + u' ' + words.join(u' ')).toLower().contains(query);
}

// The ids are repeated as literals in sectionSummary and in the initial value of _open, so
// renaming one here means renaming it there too. The list is built on the first call and stays
// unchanged, so references into it remain valid.
const QList<ShopConfigSection> &ShopConfigSection::all()
{
    static const QList<ShopConfigSection> sections{
            {QStringLiteral("shop"), QStringLiteral("ຂໍ້ມູນຮ້ານ"),
                    wordList({"ຊື່ຮ້ານ", "ທີ່ຢູ່", "ເບີໂທ", "ໂລໂກ້", "logo", "ຮູບ"})},
            {QStringLiteral("money"), QStringLiteral("ເງິນ ແລະ ສະກຸນ"),
                    wordList({"ສະກຸນ", "ກີບ", "ບາດ", "ເຣດ", "ເລດ", "ແລກປ່ຽນ", "ໂດລາ", "ຢວນ", "qr", "emv",
                            "ທະນາຄານ", "ຮັບເງິນ", "ຫຼາຍສະກຸນ", "ເງິນ", "ອາກອນ", "ພາສີ", "vat", "tax"})},
            {QStringLiteral("sales"), QStringLiteral("ການຂາຍ ແລະ ບິນ"),
                    wordList({"ໂຕະ", "ຫ້ອງ", "ຄົວ", "ສະຖານີ", "ບິນ", "ສົ່ງເຂົ້າໂຕະ", "ບາຮ໌ນ້ຳ", "ເລກໂຕະ", "ຂາຍ",
                            "ພັກບິນ", "ໃບຮັບງານ", "ມັດຈຳ", "ສ້ອມແປງ", "ແປງ", "ສະຕັອກ", "ໝົດ", "ຕິດລົບ"})},
            {QStringLiteral("online"), QStringLiteral("ອອນລາຍ (QR ໂຕະ · ສົ່ງເຮືອນ)"),
                    wordList({"ອອນລາຍ", "ເວັບ", "cod", "ປາຍທາງ", "ສະແປມ", "ພື້ນທີ່", "gps", "ຕຳແໜ່ງ", "ລັດສະໝີ",
                            "ແຜນທີ່", "ສັ່ງ", "ເດລິເວີ", "ເມນູ", "qr", "ຖັນ", "ລາຍການ"})},
            {QStringLiteral("modes"), QStringLiteral("ໂໝດຮ້ານພິເສດ"),
                    wordList({"ລ້າງລົດ", "ທະບຽນ", "ຄອມ", "ພືດ", "ສາງ", "ຢາງ", "ມັນຕົ້ນ", "ສາລີ", "ໂໝດ", "ຊື້"})},
    };
    return sections;
}

void ShopConfigView::setQuery(const QString &typed)
{
    _query = typed.trimmed().toLower();
}

bool ShopConfigView::isShown(const QString &id) const
{
    for (const ShopConfigSection &s : ShopConfigSection::all())
        if (s.id == id)
            return s.matches(_query);
    return false;
}

// While a query is set, _open is ignored but kept, so a toggle made during a search shows its
// effect only after the query is cleared.
bool ShopConfigView::isOpen(const QString &id) const
{
    return isShown(id) && (!_query.isEmpty() || _open.contains(id));
}

void ShopConfigView::toggle(const QString &id)
{
    // remove() tells whether the id was in the set, so an open section closes and a closed one
    // goes on to the insert.
    if (!_open.remove(id))
        _open.insert(id);
}

bool ShopConfigView::nothingShown() const
{
    for (const ShopConfigSection &s : ShopConfigSection::all())
        if (s.matches(_query))
            return false;
    return true;
}

QString ShopConfigView::noMatchText() const
{
    return QStringLiteral("ບໍ່ພົບການຕັ້ງຄ່າທີ່ກົງກັບ \"") + _query + u'"';
}

// The shop and modes branches return their own text; the others collect parts that the last line
// joins. An unknown id collects nothing and gives an empty line.
QString sectionSummary(const QString &id, const ShopConfigForm &form)
{
    QStringList parts;
    if (id == u"shop") {
        const QString name = form.shopName.trimmed();
        if (name.isEmpty())
            return QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງຊື່ຮ້ານ");
        const QString phone = form.shopPhone.trimmed();
        return phone.isEmpty() ? name : name + QStringLiteral(" · ") + phone;
    }
    if (id == u"money") {
        // Any base currency other than LAK reads as baht, and the multi-currency part appears only
        // for a kip shop, even when the flag is set.
        const bool kip = form.baseCurrency == u"LAK";
        parts << (kip ? QStringLiteral("ຂາຍເປັນກີບ") : QStringLiteral("ຂາຍເປັນບາດ"));
        if (kip && form.multiCurrency)
            parts << QStringLiteral("ຮັບຫຼາຍສະກຸນ");
        parts << (laoQrIsValid(form.paymentEmv.trimmed()) ? QStringLiteral("QR ຝັງຍອດ ✓")
                                                           : QStringLiteral("ຍັງບໍ່ມີ QR ຝັງຍອດ"));
    } else if (id == u"sales") {
        if (form.useTableOrders) {
            const QString unit = form.unitLabel.trimmed();
            parts << QStringLiteral("ໃຊ້ລະບົບ") + (unit.isEmpty() ? QStringLiteral("ໂຕະ") : unit);
        } else {
            parts << QStringLiteral("ຂາຍໜ້າຮ້ານທຳມະດາ");
        }
        if (form.useHoldBills)
            parts << QStringLiteral("ບິນພັກ (") + holdKindOf(form.holdKind).title + u')';
        if (!form.stations.isEmpty())
            parts << QStringLiteral("ສະຖານີຄົວ ") + QString::number(form.stations.size());
        if (form.allowNegativeStock)
            parts << QStringLiteral("ຂາຍໄດ້ເຖິງສະຕັອກໝົດ");
    } else if (id == u"online") {
        parts << (form.webOrdersOpen ? QStringLiteral("ຮັບອໍເດີຜ່ານເວັບ") : QStringLiteral("⛔ ປິດຮັບອໍເດີເວັບ"));
        parts << (form.allowCod ? QStringLiteral("ຮັບ COD") : QStringLiteral("ຕ້ອງໂອນກ່ອນ"));
        if (form.geofence)
            parts << QStringLiteral("ຈຳກັດພື້ນທີ່");
    } else if (id == u"modes") {
        if (form.carWashMode)
            parts << QStringLiteral("ລ້າງລົດ");
        if (form.agriMode)
            parts << QStringLiteral("ຮັບຊື້ພືດ");
        return parts.isEmpty() ? QStringLiteral("ປິດທັງໝົດ (ຮ້ານທົ່ວໄປ)")
                               : QStringLiteral("ເປີດ: ") + parts.join(QStringLiteral(" · "));
    }
    return parts.join(QStringLiteral(" · "));
}

HoldA5Data holdA5Sample(const ShopConfigForm &form, const QDateTime &now, std::optional<QImage> logo)
{
    const HoldKind &kind = holdKindOf(form.holdKind);
    HoldA5Data d;
    d.kindTitle = kind.title;
    d.numberLabel = QStringLiteral("R-0001");
    d.createdAt = now;
    // 172800 seconds is two days, so the sample's due date always lies after its creation.
    d.dueAt = now.addSecs(172800);
    d.shopName = form.shopName.trimmed().isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : form.shopName.trimmed();
    d.shopAddress = form.shopAddress.trimmed();
    d.shopPhone = form.shopPhone.trimmed();
    d.logo = std::move(logo);
    d.customerName = QStringLiteral("ຊື່ລູກຄ້າ");
    d.phone = QStringLiteral("020 0000 0000");
    d.note = kind.hint;
    // No sum is computed, so a change to one amount must be carried to the others by hand: 1 ×
    // 150000 plus 2 × 50000 makes the 250000 of the total below.
    d.lines = {{1, QStringLiteral("ລາຍການທີ 1"), QString(), shopMoney(150000, form.baseCurrency),
                       shopMoney(150000, form.baseCurrency)},
            {2, QStringLiteral("ລາຍການທີ 2"), QString(), shopMoney(50000, form.baseCurrency),
                    shopMoney(100000, form.baseCurrency)}};
    d.total = shopMoney(250000, form.baseCurrency);
    d.deposit = shopMoney(100000, form.baseCurrency);
    d.depositMethod = QStringLiteral("Cash");
    d.terms = form.holdTerms;
    d.receiverCaption = QStringLiteral("ຜູ້ຮັບເຄື່ອງ");
    return d;
}

namespace stations {

QString categoryLabel(const QList<CategoryDef> &categories, const QString &value)
{
    for (const CategoryDef &c : categories)
        if (c.value() == value)
            return c.label();
    return value;
}

// An entry that is not a string is kept as its JSON text, so ["food", 7] yields "food" and "7". A
// station that is not an object, or has no categories array, yields an empty list.
QStringList categoriesOf(const base::Json &station)
{
    QStringList out;
    if (!station.is_object())
        return out;
    const auto it = station.find("categories");
    if (it == station.end() || !it->is_array())
        return out;
    for (const base::Json &v : *it)
        out << (v.is_string() ? textOfJson(v) : QString::fromStdString(v.dump()));
    return out;
}

QString categoriesLine(const QList<CategoryDef> &categories, const base::Json &station)
{
    QStringList labels;
    for (const QString &value : categoriesOf(station))
        labels << categoryLabel(categories, value);
    return labels.isEmpty() ? QStringLiteral("(ຍັງບໍ່ເລືອກຫມວດ)") : labels.join(QStringLiteral(", "));
}

std::optional<base::Json> edited(const std::optional<base::Json> &existing, const QString &name,
        const QStringList &categories, qint64 nowMs)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString id;
    if (existing && existing->is_object()) {
        if (const auto it = existing->find("id"); it != existing->end() && !it->is_null())
            id = it->is_string() ? textOfJson(*it) : QString::fromStdString(it->dump());
    }
    // A missing, null or empty id ends up here and takes the time in its place.
    if (id.isEmpty())
        id = QString::number(nowMs);
    // Created as an array from the start, so that a station without categories stores [] and not
    // null.
    base::Json list = base::Json::array();
    for (const QString &c : categories)
        list.push_back(c.toStdString());
    return base::Json{{"id", id.toStdString()}, {"name", trimmed.toStdString()}, {"categories", list}};
}

// The station passed in must be an object with an "id", as edited makes it, because operator[] on
// a const value cannot add a missing key.
void put(QList<base::Json> &list, const base::Json &station)
{
    for (base::Json &s : list) {
        // is_object() has to be tested first, since value() throws on other types. An entry
        // without an id compares as null.
        if (s.is_object() && s.value("id", base::Json()) == station["id"]) {
            s = station;
            return;
        }
    }
    list.append(station);
}

} // namespace stations

} // namespace core
