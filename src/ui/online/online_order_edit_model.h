#pragma once

// The shipping data of one storefront order being corrected: the six texts, the province and
// the courier as typed, compared with what the order held when the page opened, and the save
// that sends them with that opening revision. QtCore; the screen shows it. Event-loop thread.

#include "base/json.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace data {
class StorefrontApi;
}

namespace ui {

class OnlineOrderEditModel : public QObject
{
    Q_OBJECT
public:
    enum Field { Name, Phone, District, Address, Branch, Note, FieldCount };
    struct FieldSpec
    {
        const char *key;   // "name", … (the view key is "edit-" + key)
        const char *label;
        int maxLength;
    };
    static const std::array<FieldSpec, FieldCount> &fields();

    // `api` must outlive the model's save; `storefront` is `config/storefront`, none when absent.
    OnlineOrderEditModel(base::Json order, data::StorefrontApi &api, std::optional<base::Json> storefront,
                         QObject *parent = nullptr);

    const base::Json &order() const { return _order; }
    // "ແກ້ຂໍ້ມູນຈັດສົ່ງ · " + the id's last part from its fifth character, upper-cased.
    QString title() const;

    QString text(Field f) const { return _texts[f]; }
    void setText(Field f, const QString &text);
    // The trimmed text differs from the opening value's (trimmed) text.
    bool changed(Field f) const;

    const QString &province() const { return _province; }
    void setProvince(const QString &province);
    bool provinceChanged() const;
    // The first 8 districts of the province containing the trimmed district text; none when
    // the text is exactly one of them or the province has none.
    QStringList districtSuggestions() const;

    const std::vector<std::pair<QString, QString>> &couriers() const { return _couriers; }
    const QString &courier() const { return _courier; }
    void setCourier(const QString &code);
    bool courierChanged() const;

    bool dirty() const;
    bool saving() const { return _saving; }
    const std::optional<QString> &error() const { return _error; }

    // Sends the edit; the server's order, or none (the error is kept).
    QCoro::Task<std::optional<base::Json>> save();

Q_SIGNALS:
    void changedState();

private:
    const base::Json &opening(Field f) const;

    base::Json _order;
    data::StorefrontApi &_api;
    base::Json _c0;
    base::Json _r0;
    std::array<QString, FieldCount> _texts;
    QString _province;
    QString _courier;
    std::vector<std::pair<QString, QString>> _couriers;
    bool _saving = false;
    std::optional<QString> _error;
};

} // namespace ui
