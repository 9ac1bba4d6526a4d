/*
 * Keeps two sides of an order's shipping data: the opening values, read from the order's customer
 * and courier maps and left alone after construction, and the current ones, which the setters
 * replace. The changed checks compare both sides afresh, so typing the old text back undoes the
 * change. A setter emits changedState() only when its value really differs. save() sends all the
 * fields, changed or not, and does not touch the opening side, so the model stays dirty after a
 * successful save.
 */
#include "ui/online/online_order_edit_model.h"

#include "base/error.h"
#include "base/json_reader.h"
#include "core/online/chat_address_parser.h"
#include "core/online/couriers.h"
#include "core/online/online_order.h"
#include "data/storefront/storefront_api.h"

#include <QPointer>

namespace ui {

namespace {

// Lives at namespace scope because editValueOf() returns it by reference for a missing key.
const base::Json kEditNone;

// The value under `key` of `map`, or a null value when it has none.
const base::Json &editValueOf(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    return v ? *v : kEditNone;
}

QString editTextOf(const base::Json &value)
{
    return value.is_null() ? QString() : base::jTextOf(value);
}

} // namespace

const std::array<OnlineOrderEditModel::FieldSpec, OnlineOrderEditModel::FieldCount> &OnlineOrderEditModel::fields()
{
    // The entries stand in the order of the Field enum, since a field's number is the index here
    // and in _texts.
    static const std::array<FieldSpec, FieldCount> specs{{
            {"name", "ຊື່ຜູ້ຮັບ", 80},
            {"phone", "ເບີໂທ", 30},
            {"district", "ເມືອງ", 60},
            {"address", "ບ້ານ / ທີ່ຢູ່", 300},
            {"branch", "ສາຂາ / ບ່ອນຮັບເຄື່ອງ", 80},
            {"note", "ໝາຍເຫດ", 300},
    }};
    return specs;
}

OnlineOrderEditModel::OnlineOrderEditModel(base::Json order, data::StorefrontApi &api,
                                           std::optional<base::Json> storefront, QObject *parent)
    : QObject(parent)
    , _order(std::move(order))
    , _api(api)
    , _c0(core::onlineMapOf(_order, "customer"))
    , _r0(core::onlineMapOf(_order, "courier"))
{
    for (int f = 0; f < FieldCount; ++f)
        _texts[f] = editTextOf(opening(Field(f)));
    const QString province = editTextOf(editValueOf(_c0, "province"));
    // An unknown or missing province becomes the first of the list; provinceChanged() is then true
    // from the start, so the page opens dirty.
    _province = core::laoProvinces().contains(province) ? province : core::laoProvinces().first();
    _courier = editTextOf(editValueOf(_r0, "code"));
    _couriers = core::shopCouriers(storefront ? &*storefront : nullptr, _r0);
}

const base::Json &OnlineOrderEditModel::opening(Field f) const
{
    return editValueOf(f == Branch ? _r0 : _c0, fields()[f].key);
}

QString OnlineOrderEditModel::title() const
{
    const QString id = base::jAnyText(_order, "id");
    // Without a hyphen lastIndexOf() gives -1 and the whole id is the part. For "a-1234bcde" the
    // part is "1234bcde" and the title ends in "BCDE"; a part of four characters or fewer is shown
    // whole.
    const QString part = id.mid(id.lastIndexOf(QLatin1Char('-')) + 1);
    return QStringLiteral("ແກ້ຂໍ້ມູນຈັດສົ່ງ · ") + (part.size() > 4 ? part.mid(4) : part).toUpper();
}

void OnlineOrderEditModel::setText(Field f, const QString &text)
{
    if (_texts[f] == text)
        return;
    _texts[f] = text;
    Q_EMIT changedState();
}

bool OnlineOrderEditModel::changed(Field f) const
{
    return _texts[f].trimmed() != editTextOf(opening(f)).trimmed();
}

void OnlineOrderEditModel::setProvince(const QString &province)
{
    if (province.isEmpty() || province == _province)
        return;
    _province = province;
    Q_EMIT changedState();
}

bool OnlineOrderEditModel::provinceChanged() const
{
    const base::Json &stored = editValueOf(_c0, "province");
    return !stored.is_string() || QString::fromStdString(stored.get<std::string>()) != _province;
}

QStringList OnlineOrderEditModel::districtSuggestions() const
{
    const QString typed = _texts[District].trimmed();
    for (const auto &[province, districts] : core::laoDistricts()) {
        if (province != _province)
            continue;
        // An exact match needs no suggestions. An empty text is contained in every name, so it
        // offers the first 8.
        if (districts.contains(typed))
            return {};
        QStringList out;
        for (const QString &d : districts)
            if (d.contains(typed) && out.size() < 8)
                out << d;
        return out;
    }
    return {};
}

void OnlineOrderEditModel::setCourier(const QString &code)
{
    if (code == _courier)
        return;
    _courier = code;
    Q_EMIT changedState();
}

bool OnlineOrderEditModel::courierChanged() const
{
    const base::Json &stored = editValueOf(_r0, "code");
    return !stored.is_string() || QString::fromStdString(stored.get<std::string>()) != _courier;
}

bool OnlineOrderEditModel::dirty() const
{
    return changed(Name) || changed(Phone) || provinceChanged() || changed(District) || changed(Address)
            || courierChanged() || changed(Branch) || changed(Note);
}

QCoro::Task<std::optional<base::Json>> OnlineOrderEditModel::save()
{
    // The task may outlive the model: after the await only locals are touched until this pointer
    // has been checked.
    QPointer<OnlineOrderEditModel> self(this);
    data::StorefrontApi *api = &_api;
    _saving = true;
    _error.reset();
    Q_EMIT changedState();
    // The revision of the order as it was opened; 0 goes out when none can be read.
    const qint64 revision = base::jTruncated(_order, "revision").value_or(0);
    base::Json customer = base::Json::object();
    for (Field f : {Name, Phone})
        customer[fields()[f].key] = _texts[f].trimmed().toStdString();
    customer["province"] = _province.toStdString();
    for (Field f : {District, Address, Note})
        customer[fields()[f].key] = _texts[f].trimmed().toStdString();
    const base::Json courier{{"code", _courier.toStdString()}, {"branch", _texts[Branch].trimmed().toStdString()}};
    std::optional<base::Json> reply;
    std::optional<QString> error;
    try {
        auto request = api->editShipping(base::jAnyText(_order, "id"), courier, customer, revision);
        reply = co_await request;
    } catch (const data::StorefrontError &e) {
        // Caught ahead of std::exception, so the storefront's own message is shown without the
        // hint about the connection.
        error = e.message();
    } catch (const std::exception &e) {
        error = QStringLiteral("ບັນທຶກບໍ່ໄດ້ — ກວດອິນເຕີເນັດ (") + base::errorText(e) + QLatin1Char(')');
    }
    // With the model gone there is nothing to signal from, and the reply is dropped.
    if (!self)
        co_return std::nullopt;
    // Both results are stored before the signal, because its listeners read saving() and error().
    _saving = false;
    _error = error;
    Q_EMIT changedState();
    co_return reply;
}

} // namespace ui

#include "moc_online_order_edit_model.cpp"
