#pragma once

// What every document layout shares: the page geometry of each paper, the colour tables, the
// page's font family, and the pieces several layouts draw (text style, table cells, the
// description cell with its picture, signature line, terms lines, money texts, the payment
// QR). Pictures of the seller block are decoded once, when the kit is made.

#include "core/documents/doc_models.h"
#include "core/render/page_layout.h"

#include <QImage>
#include <QString>

#include <optional>

namespace docs {

namespace pg = core::page;

inline constexpr double kPageWidth = 794;
inline constexpr QRgb kInk = 0xFF222222;
inline constexpr QRgb kMuted = 0xFF6B7280;
inline constexpr QRgb kStrongRule = 0xFF333333;
inline constexpr QRgb kHairline = 0xFFE5E8EF;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kOceanColor = 0xFF1B56EC;

// Page height in logical pixels of a page 794 wide: "a5", "letter", anything else A4.
double pageHeight(const QString &paper);
// The colour of a look; none for a key the table has no row for ("letter" among them).
std::optional<QRgb> templateColor(const QString &key);
// The accent of the official and letter looks; "black" for any other key.
QRgb officialAccent(const QString &key);
// "noto" gives "NotoSansLaoDoc", any other key "Phetsarath"; both are registered on first use.
QString docFontFamily(const QString &fontKey);

// The emblem heading the official and letter looks, loaded once; null when it cannot be read.
const QImage &docEmblem();

// A picture text (base64, data URL allowed) decoded; none when empty or undecodable.
std::optional<QImage> decodeDocImage(const QString &b64);

class PageKit
{
public:
    PageKit(const core::InvoiceDoc &doc, const core::CompanySettings &company);

    const core::InvoiceDoc &doc() const { return _doc; }
    const core::CompanySettings &company() const { return _company; }
    const QString &family() const { return _family; }
    const std::optional<QImage> &logo() const { return _logo; }
    const std::optional<QImage> &signature() const { return _signature; }
    const std::optional<QImage> &stamp() const { return _stamp; }

    core::TextStyle style(double size, bool bold = false, QRgb color = kInk,
            Qt::Alignment align = Qt::AlignLeft) const;
    pg::BlockP text(const QString &t, double size, bool bold = false, QRgb color = kInk,
            Qt::Alignment align = Qt::AlignLeft) const;
    // A text inset by 8, size 12.
    pg::BlockP tableCell(const QString &t, Qt::Alignment align = Qt::AlignLeft, bool bold = false,
            QRgb color = kInk) const;
    // The line's picture (34 × 34, cropped, radius 5) beside its description when pictures are
    // shown and it decodes; a plain cell otherwise.
    pg::BlockP descWithImage(const core::LineItem &line) const;
    pg::BlockP sigLine(const QString &caption) const;
    // The heading and one bullet per non-blank line of the terms; none for blank terms.
    pg::BlockP termsLines() const;
    pg::BlockP labelValue(const QString &label, const QString &value, bool big = false) const;
    QString money(qint64 amount) const;
    QString amountInWords() const;
    // The lines of `text` that are not blank, as typed.
    static QStringList filledLines(const QString &text);

    const std::optional<QString> &payQrData() const { return _payQr; }
    bool hasQr() const { return _payQr.has_value() || _shopQr.has_value(); }
    // The payment QR (level L, no quiet zone, square modules) or the uploaded shop QR fitted.
    pg::BlockP qrBlock(double side) const;

    // The page's lines with their positions in the whole document.
    QList<std::pair<int, core::LineItem>> windowLines() const;

private:
    core::InvoiceDoc _doc;
    core::CompanySettings _company;
    QString _family;
    std::optional<QImage> _logo, _shopQr, _signature, _stamp;
    std::optional<QString> _payQr;
};

} // namespace docs
