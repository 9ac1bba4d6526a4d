/*
 * Carries the stored promotion into a text, a picture list and a product list, and back again.
 * Loading fills the three members, the add and remove calls change only them, and saving builds
 * one document from all three, so a save without a load before it writes whatever the members
 * hold. Product entries stay JSON from load to save, which keeps fields of a stored entry that
 * productEntry() doesn't write.
 */
#include "ui/display/idle_promo_model.h"

#include "base/json_reader.h"
#include "core/catalogue/product.h"
#include "data/display/display_board.h"
#include "data/store/pos_repository.h"

#include <exception>

using namespace Qt::StringLiterals;
using base::Json;

namespace ui {

namespace {

const QString displays = u"displays"_s;
const QString configId = u"config"_s;

} // namespace

void IdlePromoModel::load(data::PosRepository &repo)
{
    // Cleared before the read, so a failed read or a missing document gives an empty promotion and
    // not the one loaded earlier.
    _text.clear();
    _pictures.clear();
    _products.clear();
    std::optional<Json> doc;
    try {
        doc = repo.documents().doc(displays, configId);
    } catch (const std::exception &) {
        return;
    }
    if (!doc || !doc->is_object())
        return;
    if (auto it = doc->find("promoText"); it != doc->end() && it->is_string())
        _text = base::toQ(it->get<std::string>());
    if (auto it = doc->find("promoImages"); it != doc->end() && it->is_array()) {
        // The limits hold for adding, not for loading: three stored pictures all load, and adding
        // works again once only one is left.
        for (const Json &p : *it) {
            if (p.is_string())
                _pictures.append(base::toQ(p.get<std::string>()));
        }
    }
    if (auto it = doc->find("products"); it != doc->end() && it->is_array()) {
        for (const Json &p : *it) {
            if (p.is_object())
                _products.push_back(p);
        }
    }
}

void IdlePromoModel::save(data::PosRepository &repo) const
{
    data::DisplayBoard(repo).saveIdlePromo(toJson());
}

bool IdlePromoModel::addPicture(const QString &dataUrl)
{
    if (!canAddPicture() || dataUrl.isEmpty())
        return false;
    _pictures.append(dataUrl);
    return true;
}

void IdlePromoModel::removePicture(int index)
{
    if (index >= 0 && index < _pictures.size())
        _pictures.removeAt(index);
}

QString IdlePromoModel::productName(const Json &entry)
{
    return base::jTextOnly(entry, "n");
}

Json IdlePromoModel::productEntry(const core::Product &product)
{
    // Any other image text is saved as an empty string, so the entry always has its "img" key.
    const bool usable = product.image.startsWith(u"data:"_s) || product.image.startsWith(u"http"_s);
    return Json{{"n", base::toStd(product.name)}, {"p", product.priceM.toDouble()},
            {"img", usable ? base::toStd(product.image) : std::string()}};
}

bool IdlePromoModel::addProduct(const core::Product &product)
{
    if (!canAddProduct())
        return false;
    // The names must match exactly, letter case included: "Tea" and "tea" can stand side by side.
    for (const Json &e : _products) {
        if (productName(e) == product.name)
            return false;
    }
    _products.push_back(productEntry(product));
    return true;
}

void IdlePromoModel::removeProduct(int index)
{
    if (index >= 0 && index < int(_products.size()))
        _products.erase(_products.begin() + index);
}

QString IdlePromoModel::picturesHeading() const
{
    return u"ຮູບໂປຣ ("_s + QString::number(_pictures.size()) + u"/2)"_s;
}

QString IdlePromoModel::productsHeading() const
{
    return u"ສິນຄ້າແນະນຳ/ລົດລາຄາ ("_s + QString::number(_products.size()) + u"/4)"_s;
}

Json IdlePromoModel::toJson() const
{
    Json images = Json::array();
    for (const QString &p : _pictures)
        images.push_back(base::toStd(p));
    Json products = Json::array();
    for (const Json &p : _products)
        products.push_back(p);
    return Json{{"promoText", base::toStd(_text.trimmed())}, {"promoImages", std::move(images)},
            {"products", std::move(products)}};
}

QList<int> pickProductRows(const QList<core::Product> &catalogue, const QString &search)
{
    const QString needle = search.trimmed();
    QList<int> rows;
    // Stops at the thirtieth match. The rows are positions in the catalogue, not in the result:
    // matches at 2 and 7 give {2, 7}.
    for (int i = 0; i < catalogue.size() && rows.size() < 30; ++i) {
        if (needle.isEmpty() || catalogue[i].name.contains(needle, Qt::CaseInsensitive))
            rows.append(i);
    }
    return rows;
}

} // namespace ui
