#pragma once

// The business documents of a shop (quotations, invoices, receipts, delivery notes, warranty
// cards): one record, InvoiceDoc, made of LineItem lines, with its stored map (the only
// persistent form; data::DocStore keeps it in the shop's "documents" collection) and the page
// window that cuts a long document into pages. Money is whole units of the document's currency
// (kip or baht have no minor units here); times are epoch milliseconds. Plain values.

#include "base/json.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Random;
}

namespace core {

enum class DocType { quotation, invoice, receipt, delivery, warranty, po };
enum class DocStatus { draft, sent, paid };

// The five types a user is offered (po is only read back).
QList<DocType> offeredDocTypes();

QString docTypeName(DocType type);   // "invoice"
QString docTypePrefix(DocType type); // "INV"
QString docTypeTitle(DocType type);  // Lao title
QRgb docTypeColor(DocType type);
// The value of that name, quotation when none matches (names compare exactly).
DocType docTypeByName(const QString &name);
// "DocType.invoice", as written in logs.
QString docTypeText(DocType type);

QString docStatusName(DocStatus status);
QString docStatusLabel(DocStatus status);
DocStatus docStatusByName(const QString &name);
QString docStatusText(DocStatus status);

struct LineItem
{
    QString desc;
    qint64 price = 0;
    qint64 qty = 1;
    QString serial;
    QString warranty; // display text: months followed by " ເດືອນ"
    QString unit;
    QString note;
    QString image; // "data:image..." or empty
    QString pid;

    static LineItem of(QString desc, qint64 price, qint64 qty)
    {
        LineItem l;
        l.desc = std::move(desc);
        l.price = price;
        l.qty = qty;
        return l;
    }
    qint64 amount() const { return price * qty; }
    base::Json toMap() const;
    static LineItem fromMap(const base::Json &map);
    LineItem copy() const { return *this; }
    bool operator==(const LineItem &) const = default;
};

// The seller block a page is drawn with: read from the shop's settings at every drawing.
// Pictures are base64 PNG text, optionally behind a data-URL prefix, or empty.
struct CompanySettings
{
    QString shopName;
    QString tagline;
    QString shopPhone;
    QString shopAddress;
    QString bankText;
    QString termsText; // for the document's type
    QString logoB64;
    QString qrB64; // an uploaded payment QR picture
    QString paymentEmv;
    QString signatureB64;
    QString stampB64;
};

struct DocCustomer
{
    QString name;
    QString phone;
    QString address;
};

struct DocProduct
{
    QString id;
    QString name;
    qint64 price = 0;
    QString image;
};

// A stored value as text: text as it is, numbers and booleans written out, null or absent
// `def`, lists and maps as their JSON.
QString docValueText(const base::Json &value, const QString &def = {});

// "d" + epoch microseconds + "_" + a number drawn from `random`, apart from another id made in
// the same microsecond.
QString newDocId(base::Random &random);

inline constexpr double kDefaultSigX = 0.1;
inline constexpr double kDefaultSigY = 0.83;
inline constexpr double kDefaultSigScale = 0.18;
inline constexpr double kDefaultStampX = 0.23;
inline constexpr double kDefaultStampY = 0.81;
inline constexpr double kDefaultStampScale = 0.13;

class InvoiceDoc
{
public:
    // The look keys have no default: every maker passes the shop's (or the stored) ones.
    // `nowMs` stamps date, createdAt and updatedAt.
    InvoiceDoc(QString id, QString templateKey, QString font, QString accent, qint64 nowMs);

    QString id;
    DocType type = DocType::quotation;
    QString number;
    qint64 dateMs = 0;
    std::optional<qint64> dueDateMs;
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    // Implicitly shared: a page view holds the document's lines without copying them.
    QList<LineItem> items;
    qint64 discount = 0;
    DocStatus status = DocStatus::draft;
    qint64 paidAmount = 0;
    QString templateKey;
    QString paper = QStringLiteral("a4");
    QString tableStyle = QStringLiteral("filled");
    QString font;
    bool showTotals = true;
    bool showBankQr = true;
    bool showSignature = true;
    bool showItemImages = true;
    double sigX = kDefaultSigX;
    double sigY = kDefaultSigY;
    double sigScale = kDefaultSigScale;
    double stampX = kDefaultStampX;
    double stampY = kDefaultStampY;
    double stampScale = kDefaultStampScale;
    QString accent;
    QString currency = QStringLiteral("LAK");
    QString letterTitle = QStringLiteral("ບົດສະເໜີ");
    QString subject;
    QString body;
    QString letterStyle = QStringLiteral("classic");
    QStringList tags;
    QString sourceOrderId;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    int pageStart = 0;                 // not stored
    std::optional<int> pageEnd;        // not stored; none = to the last line

    qint64 subtotal() const;
    qint64 total() const;
    qint64 outstanding() const;
    bool isOverdue(qint64 nowMs) const;

    // The stored map; updatedAt is `nowMs`, the moment of writing. No "id" key.
    base::Json toMap(qint64 nowMs) const;
    // Lenient: every key optional, numbers truncated, other kinds fall back to the default.
    static InvoiceDoc fromMap(const QString &id, const base::Json &map, qint64 nowMs);
    // A new unsaved copy: new id, no number, dated now, draft, nothing paid, no due date.
    InvoiceDoc duplicate(qint64 nowMs, base::Random &random) const;

    int winEnd() const;
    QList<LineItem> pageItems() const;
    // The same document limited to lines start … end (shared, not copied); totals, bank and
    // QR, signature and stamp stay only on the last page.
    InvoiceDoc pageView(int start, std::optional<int> end, bool last) const;
};

} // namespace core
