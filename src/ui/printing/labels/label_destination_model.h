#pragma once

// The state of the label destination dialog: the roll, the device's label style and the shop
// name as they stood when the dialog opened, the sample label the caller gave, and the previews
// of that sample drawn so far. Every change of the style is saved at once, so whatever way the
// dialog closes, the next label print of any destination prints what it showed. Previews are
// kept by the style's value and drawn on a later turn of the event loop, one drawing per style
// while the dialog is open. Event-loop thread.

#include "core/render/label_paper.h"
#include "core/render/label_style.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>

#include <functional>
#include <optional>

namespace base {
class Prefs;
}

namespace ui {

class LabelDestinationModel : public QObject
{
    Q_OBJECT
public:
    // Draws the sample under a style as PNG bytes (empty: no picture); may throw.
    using Renderer = std::function<QByteArray(const core::LabelPrintData &sample,
            const core::LabelStyle &style, const QString &shopName, const core::LabelPaper &paper)>;

    enum class Switch { Name, Sub, Price, CodeText, Shop };

    // Loads at once (reload()); `prefs` is borrowed; the sample's price is in `currency`.
    LabelDestinationModel(base::Prefs &prefs, core::LabelPrintData sample, QString currency,
            QObject *parent = nullptr);

    // The roll, the style and the shop name from the preferences, in that order, and no
    // previews.
    void reload();
    // The label cell at the roll's label size, 8 dots per mm, no inset or border.
    static QByteArray renderPreview(const core::LabelPrintData &sample,
            const core::LabelStyle &style, const QString &shopName, const core::LabelPaper &paper,
            const QString &currency);
    void setRenderer(Renderer renderer) { _renderer = std::move(renderer); }

    const core::LabelPaper &paper() const { return _paper; }
    const core::LabelStyle &style() const { return _style; }
    QString shopName() const { return _shopName; }

    // Replaces the style and saves it.
    void setStyle(const core::LabelStyle &style);
    // The "priceTag" preset as it is; any other with its switches and the current code kind,
    // a current "none" becoming "barcode".
    void choosePreset(const QString &id);
    void setCode(const QString &code);
    void setSwitch(Switch which, bool on);

    // The preset the style matches, else "" (the dialog then shows "ປັບເອງ").
    QString selectedPresetId() const { return _style.presetId(); }
    bool showsCodeTextChoice() const { return _style.code != u"none"; }
    bool showsQrNote() const { return _style.code == u"qr"; }

    // 220 wide, high in the roll label's proportions.
    QSize previewSize() const;
    // The picture of the current style once drawn, else empty; asking for a style not seen
    // yet starts its drawing, and previewReady follows when it is done.
    QByteArray preview();
    int drawings() const { return _drawings; }

    // The roll's size line, and the label printer's name on a line of its own when one is set.
    QString rollSubtitle() const;

Q_SIGNALS:
    void styleChanged();
    void previewReady();

private:
    void draw(const core::LabelStyle &style);

    base::Prefs &_prefs;
    core::LabelPrintData _sample;
    core::LabelPaper _paper;
    core::LabelStyle _style;
    QString _shopName;
    Renderer _renderer;
    // An entry without a value is still being drawn.
    QHash<core::LabelStyle, std::optional<QByteArray>> _previews;
    quint64 _generation = 0;
    int _drawings = 0;
};

} // namespace ui
