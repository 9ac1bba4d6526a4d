/*
 * Puts a transparent canvas over a drawn sheet of paper, with buttons to clear, save and go back.
 * The canvas turns mouse events into strokes and emits changed(), which makes the page refresh its
 * buttons. Back and save both end in finish(), which emits the result once and leaves the page;
 * only a failed encoding keeps the page open.
 */
#include "ui/documents/signature_pad_screen.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui::documents {

namespace {

// The paper the signature is drawn on: white, a thin border, the line to sign on. Only the
// canvas above it is saved.
class SignaturePaper : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset keeps the one-pixel border sharp and inside the widget. Nothing drawn
    // here reaches the saved picture, which is rendered from the strokes alone.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, Qt::white);
        p.setPen(QPen(QColor::fromRgba(0xFFD2D8E8), 1));
        p.drawPath(shape);
        p.fillRect(QRectF(24, height() - 44, width() - 48, 1), QColor::fromRgba(0xFFE0E4EE));
    }
};

} // namespace

SignatureCanvas::SignatureCanvas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signatureCanvas"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void SignatureCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    _strokes.paint(p);
}

// Each press opens a new stroke, so separate pen lifts are not joined by a line.
void SignatureCanvas::mousePressEvent(QMouseEvent *event)
{
    _strokes.start(event->position());
    update();
    Q_EMIT changed();
}

void SignatureCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without the left button held must not lengthen the last stroke.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    _strokes.extend(event->position());
    update();
    Q_EMIT changed();
}

SignaturePadScreen::SignaturePadScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signaturePadScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("signatureBack"), QStringLiteral("ແຕ້ມລາຍເຊັນ"));
    _clear = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລ້າງ"), bar.bar);
    _clear->setObjectName(QStringLiteral("signatureClear"));
    _clear->setIcon(materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText)));
    _save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), bar.bar);
    _save->setObjectName(QStringLiteral("signatureSave"));
    _save->setIcon(materialIcon(QStringLiteral("check"), Qt::white));
    bar.row->addWidget(_clear);
    bar.row->addWidget(_save);
    layout->addWidget(bar.bar);
    connect(bar.back, &QToolButton::clicked, this, [this] { finish(std::nullopt); });

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    auto *hint = new QLabel(QStringLiteral("ແຕ້ມລາຍເຊັນຂອງທ່ານດ້ວຍນິ້ວ ຫຼື ປາກກາ"), body);
    kit::setRole(hint, QStringLiteral("muted"));
    column->addWidget(hint);
    auto *paper = new SignaturePaper(body);
    paper->setObjectName(QStringLiteral("signaturePaper"));
    auto *paperLayout = new QVBoxLayout(paper);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    _canvas = new SignatureCanvas(paper);
    paperLayout->addWidget(_canvas);
    column->addWidget(paper, 1);
    layout->addWidget(body, 1);

    connect(_canvas, &SignatureCanvas::changed, this, &SignaturePadScreen::refresh);
    connect(_clear, &QPushButton::clicked, this, [this] {
        // Clearing the strokes directly emits no changed(), so the repaint and the button update
        // are asked for here.
        _canvas->strokes().clear();
        _canvas->update();
        refresh();
    });
    connect(_save, &QPushButton::clicked, this, &SignaturePadScreen::save);
    refresh();
}

void SignaturePadScreen::refresh()
{
    _clear->setEnabled(!_canvas->strokes().isEmpty());
    // Save stays enabled on an empty pad: pressing it then closes the page with no signature.
    _save->setEnabled(!_saving);
}

void SignaturePadScreen::save()
{
    if (_saving)
        return;
    // Without a line there is nothing to encode, and this counts as leaving without a signature,
    // not as a failure.
    if (!_canvas->strokes().hasLine()) {
        finish(std::nullopt);
        return;
    }
    _saving = true;
    refresh();
    // The canvas size is in the same points as the stroke positions, so the picture covers just
    // what could be drawn on.
    const std::optional<QString> result = _canvas->strokes().save(_canvas->size());
    _saving = false;
    // _saving is already false here, so refresh() enables the button again for another try.
    if (!result) { // nothing came out: stay with the strokes
        refresh();
        return;
    }
    finish(result);
}

void SignaturePadScreen::finish(std::optional<QString> result)
{
    if (_finished)
        return;
    // Set before the signal, so a handler that leads back into finish() cannot emit a second
    // result.
    _finished = true;
    Q_EMIT finished(std::move(result));
    // Pops only while this page is on top; if a handler of finished() has already changed the
    // pages, another page would be closed instead.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace ui::documents

#include "moc_signature_pad_screen.cpp"
