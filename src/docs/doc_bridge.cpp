/*
 * Connects the shop's data to its documents. buildDocHost fills a DocHost with a store, a currency
 * and loaders that are called later, and the converters turn cart lines, orders and products into
 * document rows, or a document back into cart lines. Prices and totals taken into a document are
 * whole units, so they pass through roundedUnits. The loaders keep pointers taken from the
 * sources, which must therefore outlive the host. docFromCart and docFromOrder need a built host,
 * because its store supplies the blank document.
 */
#include "docs/doc_bridge.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/documents/doc_image_util.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/shop/shop_prefs.h"
#include "data/documents/doc_numbers_api.h"
#include "data/images/image_loader.h"
#include "data/store/pos_repository.h"

#include <QHash>

namespace docs {

namespace {

constexpr int kDocPictureLimit = 600;

qint64 roundedUnits(double value)
{
    // The cast alone would cut 1999.9 to 1999; rounding first gives 2000.
    return qint64(base::roundHalfAway(value));
}

QString baseDocCurrency(const QString &currency)
{
    // Documents are made in kip or baht only, so a shop in a third currency gets baht.
    return currency == core::ShopCurrency::kip ? core::ShopCurrency::kip : core::ShopCurrency::baht;
}

// The preference when it exists (even empty), else the configuration's key, else empty.
template <class T>
QString prefOrConfig(const base::Prefs &prefs, const base::PrefKey<T> &pref, const base::Json &config,
        const char *configKey)
{
    if (const auto v = prefs.value(QString(pref.name)))
        return core::docValueText(*v);
    if (config.is_object()) {
        const auto it = config.find(configKey);
        if (it != config.end())
            return core::docValueText(*it);
    }
    return {};
}

QString inlinePicture(const QString &image)
{
    // Only a picture embedded as a data URI is passed on; a path or a link gives an empty text, as
    // nothing is loaded here.
    return image.startsWith(QLatin1String("data:image")) ? image : QString();
}

// The picture at `ref` as document base64; empty on any failure.
QCoro::Task<QString> docPictureAt(std::shared_ptr<data::ImageLoader> images, QString ref)
{
    if (ref.trimmed().isEmpty())
        co_return QString();
    std::optional<QByteArray> bytes;
    // A picture that fails to load is logged and left out, so it cannot keep the document from
    // opening.
    try {
        auto load = images->loadImageBytesAny(ref, data::ImageOrigin::Device);
        bytes = co_await load;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("documents: seller picture not loaded: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!bytes)
        co_return QString();
    co_return core::encodeImageB64(*bytes, kDocPictureLimit).value_or(QString());
}

} // namespace

QCoro::Task<core::CompanySettings> loadDocCompany(DocHostSources sources,
        std::shared_ptr<data::ImageLoader> images, core::DocType type)
{
    const base::Prefs &prefs = *sources.prefs;
    // Read once before the awaits: the terms, bank text, signature and stamp all come from this
    // one configuration, even if it is changed while the pictures load.
    const base::Json config = sources.repo->documents().shopConfig();
    const data::DocPrefs docPrefs = data::DocPrefs::of(config);
    core::CompanySettings co;
    if (const auto emv = prefs.value(QString(core::shopPrefs::paymentEmv.name)))
        co.paymentEmv = core::docValueText(*emv).trimmed();
    co.shopName = prefOrConfig(prefs, core::shopPrefs::shopName, config, "shopName");
    co.shopPhone = prefOrConfig(prefs, core::shopPrefs::shopPhone, config, "shopPhone");
    co.shopAddress = prefOrConfig(prefs, core::shopPrefs::shopAddress, config, "shopAddress");
    co.bankText = docPrefs.docBank;
    co.termsText = docPrefs.docTerms.value(core::docTypeName(type));
    // Both references are read before the first await, so a change made during the logo's load
    // cannot pair an old logo with a new QR picture.
    const QString logoRef = core::shopPrefs::shopLogoPath.read(prefs).value_or(QString());
    const QString qrRef = core::shopPrefs::shopQrPath.read(prefs).value_or(QString());
    co.logoB64 = co_await docPictureAt(images, logoRef);
    co.qrB64 = co_await docPictureAt(images, qrRef);
    // The payment code is kept only for a kip shop and only when it is a valid Lao QR. A baht shop
    // loses even a valid one, so no document offers a payment code in the wrong currency.
    if (sources.currency != core::ShopCurrency::kip || !core::laoQrIsValid(co.paymentEmv))
        co.paymentEmv.clear();
    co.signatureB64 = docPrefs.docSignature;
    co.stampB64 = docPrefs.docStamp;
    co_return co;
}

QList<core::DocCustomer> loadDocCustomers(data::PosRepository &repo)
{
    QList<core::DocCustomer> out;
    for (const base::Json &m : repo.documents().docs(QStringLiteral("members"))) {
        const auto field = [&m](const char *key) {
            // A missing field reads as empty text, so a member without a phone or address is still
            // listed.
            const auto it = m.find(key);
            return it == m.end() ? QString() : core::docValueText(*it);
        };
        core::DocCustomer c{field("name"), field("phone"), field("address")};
        // The name is the one field required: a member with only a phone number is left out.
        if (c.name.trimmed().isEmpty())
            continue;
        out.append(std::move(c));
    }
    return out;
}

QList<core::DocProduct> docProductsOf(const QList<core::Product> &products)
{
    QList<core::DocProduct> out;
    for (const core::Product &p : products) {
        // Toppings and ingredients are not offered as document rows of their own.
        if (p.category == QLatin1String("Topping") || p.isIngredient)
            continue;
        out.append(core::DocProduct{p.id, p.name, roundedUnits(p.priceM.toDouble()), inlinePicture(p.image)});
    }
    return out;
}

data::DocHost buildDocHost(DocHostSources sources, std::function<void(const core::InvoiceDoc &)> onPullToCart)
{
    data::DocHost host;
    // Without a server url the store gets an empty number source and no numbers are reserved.
    const bool numbered = bool(sources.server.url);
    host.store = std::make_shared<data::DocStore>(*sources.repo, *sources.clock,
            numbered ? data::docNumbersFromServer(sources.server) : data::DocNumberSource());
    // Started but not awaited, so the host is ready without waiting for the server.
    if (numbered)
        base::spawn(host.store->reserveNumbers(), QStringLiteral("document numbers"));
    host.currency = baseDocCurrency(sources.currency);
    host.onPullToCart = std::move(onPullToCart);
    // A borrowed loader is wrapped with a deleter that does nothing, so it stays with its owner;
    // without one the host gets a loader of its own. Either way the closure below shares a single
    // pointer type.
    std::shared_ptr<data::ImageLoader> images = sources.images
            ? std::shared_ptr<data::ImageLoader>(sources.images, [](data::ImageLoader *) {})
            : std::make_shared<data::ImageLoader>(nullptr);
    host.loadCompany = [sources, images](core::DocType type) { return loadDocCompany(sources, images, type); };
    data::PosRepository *repo = sources.repo;
    // Reads the members at each call, so customers added after the host was built appear too.
    host.loadCustomers = [repo] { return loadDocCustomers(*repo); };
    host.loadProducts = [products = sources.products] {
        // Calling an empty std::function would throw, so a missing product source gives an empty
        // list.
        return products ? docProductsOf(products()) : QList<core::DocProduct>();
    };
    return host;
}

QString docLineDesc(const core::CartItem &line)
{
    // Empty parts are skipped, so no double spaces arise: the name "Tee" with size text "L" and
    // variant "Red" gives "Tee (L) Red".
    QStringList parts{line.product.name};
    const QString size = core::sizeDisplayText(line.size, line.sizeLabel);
    if (!size.isEmpty())
        parts << QLatin1Char('(') + size + QLatin1Char(')');
    if (!line.variantLabel.isEmpty())
        parts << line.variantLabel;
    if (!line.addOnTo.isEmpty())
        parts << QStringLiteral("(ໃສ່ ") + line.addOnTo + QLatin1Char(')');
    return parts.join(QLatin1Char(' '));
}

core::LineItem docLineOf(const core::CartItem &line)
{
    core::LineItem l;
    l.desc = docLineDesc(line);
    l.qty = line.quantity;
    l.price = roundedUnits(line.unitPrice().toDouble());
    l.serial = line.imei;
    // A warranty under one month leaves the field empty; 12 gives "12 ເດືອນ".
    l.warranty = line.warrantyMonths < 1 ? QString() : QString::number(line.warrantyMonths) + QStringLiteral(" ເດືອນ");
    l.note = line.note;
    l.image = inlinePicture(line.product.image);
    // The id is what lets cartFromDoc find the catalogue product again.
    l.pid = line.product.id;
    return l;
}

core::InvoiceDoc docFromCart(const data::DocHost &host, const QList<core::CartItem> &lines)
{
    core::InvoiceDoc doc = host.store->blank(core::DocType::quotation, host.currency);
    for (const core::CartItem &line : lines)
        doc.items.append(docLineOf(line));
    return doc;
}

QList<core::CartItem> cartFromDoc(const core::InvoiceDoc &doc, const QList<core::Product> &products)
{
    // Holds pointers into `products`, which must stay unchanged while this runs. If an id occurs
    // twice, the later product wins.
    QHash<QString, const core::Product *> byId;
    for (const core::Product &p : products)
        byId.insert(p.id, &p);
    QList<core::CartItem> out;
    for (const core::LineItem &l : doc.items) {
        // Drops rows left blank. A described row at price 0 stays, and so does a priced row
        // without a description.
        if (l.desc.trimmed().isEmpty() && l.price == 0)
            continue;
        // An id no longer in the catalogue also gives null, so its row is treated like one typed
        // by hand.
        const core::Product *known = l.pid.isEmpty() ? nullptr : byId.value(l.pid);
        // A stand-alone product is made from the row's text and price. Its id counts the lines
        // kept so far, which keeps it unique within the document: the third kept line of document
        // A7 gets "doc-A7-2".
        core::Product product = known ? *known
                                      : core::Product(QStringLiteral("doc-%1-%2").arg(doc.number).arg(out.size()),
                                              l.desc, base::Money::fromDouble(double(l.price), doc.currency),
                                              QStringLiteral("Other"), QString());
        // The amount comes from the document even for a known product, so a quoted price holds
        // after the catalogue changes: 3 at 5000 gives 15000. The size is set to "Normal", since
        // the description is not parsed back.
        core::CartItem item(std::move(product), QStringLiteral("Normal"), QString(), {}, l.qty,
                base::Money::fromDouble(double(l.qty) * double(l.price), doc.currency));
        item.note = l.note;
        out.append(std::move(item));
    }
    return out;
}

core::InvoiceDoc docFromOrder(const data::DocHost &host, const core::Order &order, core::DocType type)
{
    core::InvoiceDoc doc = host.store->blank(type, host.currency);
    // Replaces the blank document's date with the day of the sale.
    doc.dateMs = order.date.toMs();
    doc.customerName = order.memberName;
    doc.customerPhone = order.customerPhone.value_or(QString());
    doc.customerAddress = order.deliveryAddress.value_or(QString());
    doc.discount = roundedUnits(order.discount.toDouble());
    doc.sourceOrderId = order.id;
    for (const core::CartItem &line : order.items)
        doc.items.append(docLineOf(line));
    // The delivery fee becomes a row of quantity 1, after the goods.
    if (order.deliveryFee.isPositive())
        doc.items.append(core::LineItem::of(QStringLiteral("ຄ່າຈັດສົ່ງ"), roundedUnits(order.deliveryFee.toDouble()), 1));
    // With a final amount of 100000 and 30000 still owed, an invoice is marked sent with 70000
    // paid. A receipt for the same order is marked paid with the full 100000, as is any type when
    // nothing is owed.
    if (type != core::DocType::receipt && order.creditBalance.isPositive()) {
        doc.status = core::DocStatus::sent;
        doc.paidAmount = roundedUnits((order.finalAmount - order.creditBalance).toDouble());
    } else {
        doc.status = core::DocStatus::paid;
        doc.paidAmount = roundedUnits(order.finalAmount.toDouble());
    }
    doc.tags.append(QStringLiteral("ບິນ ") + order.id);
    return doc;
}

QList<core::DocType> orderDocTypes()
{
    return {core::DocType::receipt, core::DocType::invoice, core::DocType::delivery, core::DocType::warranty};
}

} // namespace docs
