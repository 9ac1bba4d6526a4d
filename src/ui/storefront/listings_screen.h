#pragma once

// The storefront's products: the listings page (every product the storefront may sell, with
// its listed switch, photo count and notes, a search, "ວາງຂາຍ N / M") and the listing editor
// of one product (photos with cover, a photo per first-axis value, preview link, post picture,
// flash sale, delivery window, earlier price, description, save). The rules are
// core::ListingDraft's; the documents are data::ListingStore's.

#include "core/storefront/listing.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace base {
class Clock;
}
namespace data {
class ImageLoader;
class ListingStore;
} // namespace data

namespace ui {

// What both pages are opened with from the storefront settings.
struct ListingContext
{
    data::ListingStore *store = nullptr;
    bool listAll = false; // the settings' working copy, saved or not
    // Picks a picture at most `width` wide as an image reference; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(int width)> pickImage;
    QString shopLink; // empty before the link is claimed
    QRgb brand = 0xFFF57C00;
    data::ImageLoader *images = nullptr;
    base::Clock *clock = nullptr; // required: the program's clock
    QString postFolder; // empty: Downloads, else Documents
};

class ListingsScreen : public QWidget
{
    Q_OBJECT
public:
    // Prices are in `currency`, the shop's base currency; the editors it opens take it too.
    ListingsScreen(ListingContext context, QString currency, QWidget *parent = nullptr);
    void refresh();
    const QList<core::Product> &products() const { return _products; }

private:
    ListingContext _context;
    QString _currency;
    QList<core::Product> _products;
    QString _search;
    QLabel *_title;
    QWidget *_rows;
};

class ListingEditor : public QWidget
{
    Q_OBJECT
public:
    // Prices are in `currency`, the shop's base currency.
    ListingEditor(ListingContext context, core::Product product, QString currency,
            QWidget *parent = nullptr);

    core::ListingDraft &draft() { return _draft; }
    // Checks, then one merge and close; a refusal stays open with the red message.
    bool save();
    QCoro::Task<> makePost();
    QCoro::Task<> addPhoto();
    const QString &lastMessage() const { return _lastMessage; }

private:
    void rebuildPhotos();
    void pull();

    ListingContext _context;
    QString _currency;
    core::Product _product;
    core::ListingDraft _draft;
    QWidget *_photos;
    QLineEdit *_preview;
    QLineEdit *_compare;
    QPlainTextEdit *_description;
    QString _lastMessage;
    bool _closed = false;
};

} // namespace ui
