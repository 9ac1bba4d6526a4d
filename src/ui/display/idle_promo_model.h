#pragma once

// The idle promotion a customer display shows while the counter has no sale: a text, at most
// two pictures and at most four suggested products, kept in the shop document
// "displays"/"config" and replaced whole on save. The editor binds to this; the limits and the
// one-entry-per-name rule live here. Event-loop thread.

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace core {
struct Product;
}

namespace data {
class PosRepository;
}

namespace ui {

class IdlePromoModel
{
public:
    static constexpr int maxPictures = 2;
    static constexpr int maxProducts = 4;
    static constexpr int pictureMaxWidth = 800;
    static constexpr int pictureQuality = 70;

    // Reads "displays"/"config"; a read that fails, or a field of the wrong kind, leaves that
    // part empty.
    void load(data::PosRepository &repo);
    // Replaces "displays"/"config" with what toJson() gives; failures reach the caller.
    void save(data::PosRepository &repo) const;

    const QString &text() const { return _text; }
    void setText(const QString &text) { _text = text; }

    const QStringList &pictures() const { return _pictures; }
    bool canAddPicture() const { return _pictures.size() < maxPictures; }
    // False, adding nothing, once two pictures are there or for an empty text.
    bool addPicture(const QString &dataUrl);
    void removePicture(int index);

    const std::vector<base::Json> &products() const { return _products; }
    bool canAddProduct() const { return int(_products.size()) < maxProducts; }
    // False, adding nothing, once four are there or when one of that name is listed.
    bool addProduct(const core::Product &product);
    void removeProduct(int index);
    // {n, p, img}: the picture only when it is inline or on the web.
    static base::Json productEntry(const core::Product &product);
    static QString productName(const base::Json &entry);

    QString picturesHeading() const;
    QString productsHeading() const;

    // {promoText (trimmed), promoImages, products}.
    base::Json toJson() const;

private:
    QString _text;
    QStringList _pictures;
    std::vector<base::Json> _products;
};

// The products of `catalogue` whose name holds `search` (letter case ignored), at most 30, in
// catalogue order; all of them (up to 30) for an empty search.
QList<int> pickProductRows(const QList<core::Product> &catalogue, const QString &search);

} // namespace ui
