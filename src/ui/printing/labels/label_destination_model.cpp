/*
 * Keeps the label style being edited, saves each change of it and hands out preview pictures from
 * a cache keyed by style. Changes made by preset, code or switch go through setStyle, which
 * stores, saves and then emits styleChanged. preview answers from the cache or books a drawing for
 * the next turn; draw fills the cache and emits previewReady. reload empties the cache and raises
 * the generation, which makes older bookings do nothing.
 */
#include "ui/printing/labels/label_destination_model.h"

#include "base/prefs.h"
#include "core/render/label_row.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <exception>

namespace ui {

LabelDestinationModel::LabelDestinationModel(
        base::Prefs &prefs, core::LabelPrintData sample, QString currency, QObject *parent)
    : QObject(parent)
    , _prefs(prefs)
    , _sample(std::move(sample))
    , _renderer([currency = std::move(currency)](const core::LabelPrintData &sample,
                        const core::LabelStyle &style, const QString &shopName,
                        const core::LabelPaper &paper) {
        return renderPreview(sample, style, shopName, paper, currency);
    })
{
    reload();
}

// The signal comes last, so that listeners read the new roll, style and shop name together.
void LabelDestinationModel::reload()
{
    _paper = core::LabelPaper::load(_prefs);
    _style = core::LabelStyle::load(_prefs);
    _shopName = core::labelShopName(_prefs);
    _previews.clear();
    ++_generation; // drawings started before are dropped when they come due
    Q_EMIT styleChanged();
}

QByteArray LabelDestinationModel::renderPreview(const core::LabelPrintData &sample,
        const core::LabelStyle &style, const QString &shopName, const core::LabelPaper &paper,
        const QString &currency)
{
    return core::renderLabelCellPng(sample, style, shopName, currency,
            {.wMm = paper.w,
                    .hMm = paper.h,
                    .dpm = core::kLabelDotsPerMm,
                    .insetMm = 0,
                    .border = false});
}

// There is no comparison with the old style: setting an equal one still saves and emits, and the
// dialog relies on that to set a clicked chip again.
void LabelDestinationModel::setStyle(const core::LabelStyle &style)
{
    _style = style;
    _style.save(_prefs);
    Q_EMIT styleChanged();
}

// With "qr" current, a preset other than "priceTag" keeps "qr". An unknown id changes nothing and
// emits nothing.
void LabelDestinationModel::choosePreset(const QString &id)
{
    for (const core::LabelPreset &p : core::labelPresets()) {
        if (p.id != id)
            continue;
        if (p.id == u"priceTag") {
            setStyle(p.style);
            return;
        }
        core::LabelStyle next = p.style;
        next.code = _style.code == u"none" ? QStringLiteral("barcode") : _style.code;
        setStyle(next);
        return;
    }
}

void LabelDestinationModel::setCode(const QString &code)
{
    setStyle(_style.copyWith({.code = code}));
}

void LabelDestinationModel::setSwitch(Switch which, bool on)
{
    core::LabelStyle next = _style;
    switch (which) {
    case Switch::Name:
        next.name = on;
        break;
    case Switch::Sub:
        next.sub = on;
        break;
    case Switch::Price:
        next.price = on;
        break;
    case Switch::CodeText:
        next.codeText = on;
        break;
    case Switch::Shop:
        next.shop = on;
        break;
    }
    setStyle(next);
}

// A label 40 wide and 30 high has the ratio 0.75 and gives 220 by 165. A roll without a width
// gives a square instead of a division by zero.
QSize LabelDestinationModel::previewSize() const
{
    const double ratio = _paper.w > 0 ? _paper.h / _paper.w : 1;
    return {220, int(std::lround(220 * ratio))};
}

QByteArray LabelDestinationModel::preview()
{
    auto it = _previews.find(_style);
    if (it != _previews.end())
        return it->value_or(QByteArray());
    // The empty entry marks the drawing as booked, so further calls for this style return empty
    // bytes without booking another.
    _previews.insert(_style, std::nullopt);
    const core::LabelStyle style = _style;
    const quint64 generation = _generation;
    // Drawn on the next turn, so the dialog shows (and answers taps) before the picture is ready.
    QTimer::singleShot(0, this, [this, style, generation] {
        if (generation == _generation)
            draw(style);
    });
    return {};
}

// A failed drawing is stored as empty bytes, which count as finished, so the style is not tried
// again until reload clears the cache.
void LabelDestinationModel::draw(const core::LabelStyle &style)
{
    QByteArray png;
    ++_drawings;
    try {
        png = _renderer(_sample, style, _shopName, _paper);
    } catch (const std::exception &e) {
        // The box stays empty; printing does not depend on the preview.
        qWarning().noquote() << "label preview:" << e.what();
    }
    _previews.insert(style, png);
    // If the user has moved on to another style, the picture is only cached, and it is there at
    // once when they come back.
    if (style == _style)
        Q_EMIT previewReady();
}

QString LabelDestinationModel::rollSubtitle() const
{
    QString text = _paper.sizeText();
    if (!_paper.printerName.isEmpty())
        text += QLatin1Char('\n') + _paper.printerName;
    return text;
}

} // namespace ui

#include "moc_label_destination_model.cpp"
