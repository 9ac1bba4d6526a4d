#pragma once

// The kit every receipt-width picture is composed with (sale receipt, kitchen slip, shift
// report, table QR slip). A builder walks its document top to bottom and appends one
// operation per element; each text is laid out when it is made, so every operation knows its
// height before the canvas exists. finish() sizes the picture exactly:
//   height = top pad + Σ (operation height + gap) + bottom pad   (the gap follows the last
//   operation too)
// and lets each operation draw at its y. Pictures are 576 (80 mm) or 384 (58 mm) pixels wide,
// one pixel per printer dot. One kit per picture; the thread that has the application object.

#include "base/money.h"
#include "core/money/baht_amount.h"
#include "core/render/picture.h"
#include "core/render/text_box.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

namespace core {

struct CartItem;

inline constexpr QRgb kInk = 0xFF1A1A1A;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kGreen = 0xFF2E7D32;
inline constexpr QRgb kBlue = 0xFF1565C0;
inline constexpr QRgb kRed = 0xFFC62828;
inline constexpr QRgb kSlipGrey = 0xFF555555;

// The paper's geometry. receipt() is the sale receipt's; other slips change a few values.
struct ReceiptGeometry
{
    bool is80mm = true;
    double width = 576;
    double margin = 20;
    double gap = 6;
    double topPad = 18;
    double bottomPad = 24;
    double body = 27;
    double small = 21;
    double dashHeight = 12;
    double dashStroke = 1.4;
    QRgb dashColor = kInk;
    double solidStroke = 2.4;
    double boxPadX = 14;
    double boxPadY = 8;
    double boxRadius = 9;
    double boxStroke = 3;
    double headerStroke = 2;

    static ReceiptGeometry receipt(bool is80mm);
    double contentWidth() const { return width - 2 * margin; }
};

struct MkOptions
{
    Qt::Alignment a = Qt::AlignLeft;
    QRgb c = kBlack;
    double maxW = 0; // 0: the content width
    int w = 400;
    double lineHeight = 0; // 0: the kit's (1.18)
};

struct SumRowOptions
{
    std::optional<QRgb> c{};
    QString prefix{};
};

class ReceiptKit
{
public:
    using Paint = std::function<void(Picture &picture, double top)>;

    explicit ReceiptKit(const ReceiptGeometry &geometry);

    const ReceiptGeometry &geometry() const { return _g; }
    double width() const { return _g.width; }
    double margin() const { return _g.margin; }
    double contentWidth() const { return _g.contentWidth(); }

    TextBox mk(const QString &text, double size, const MkOptions &options = {}) const;

    void left(const TextBox &text);
    void center(const TextBox &text);
    void rowLR(const TextBox &leftText, const TextBox &rightText);
    void rowLRBoxed(const TextBox &leftText, const TextBox &rightText);
    void space(double h);
    void dashed();
    void solid(double h);
    void groupHeader(const QString &label);
    // A picture scaled to `height` (aspect kept, width unlimited), centred, smoothed.
    void logo(const QImage &image, double height);
    void sumRow(const QString &label, const base::Money &amount, const SumRowOptions &options = {});
    // Any other element: `paint` draws it with its top at the given y.
    void add(double height, Paint paint);

    // The height finish() will give.
    double totalHeight() const;
    Picture finish() const;
    // finish(), rendered and made strictly black and white.
    QByteArray png() const;

private:
    struct Op
    {
        double height;
        Paint paint;
    };
    ReceiptGeometry _g;
    QList<Op> _ops;
};

// An amount as slips show it: grouped, whole ("1,200,000"; zero is "0"). The shop's currency
// counts whole units; a counted dollar or yuan is shown to the whole unit as well.
QString nf(const base::Money &amount);
// The baht part of a kip sale: grouped, up to two decimals, trailing zeros dropped ("12.5",
// "1,000").
QString nfThb(const BahtAmount &amount);
// "$" for USD, "¥" for CNY, nothing for any other code (baht and kip included).
QString ccySym(const QString &code);
// The price of a cart line: in baht for a baht-priced product with both prices above 0
// (the kip total at the product's baht-to-kip ratio, then " ບາດ"), else the kip total.
QString linePrice(const CartItem &line);

} // namespace core
