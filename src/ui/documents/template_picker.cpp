/*
 * Offers the looks of a document (template, letter heading, colour, table style, font, paper) as
 * cards and chips, and writes each choice straight into the shared document. Every click goes
 * through change(), which edits the document, rebuilds the whole content from it and then calls
 * the owner's callback. Selection marks are therefore never updated in place: they follow from the
 * document at each rebuild. Because rebuilding is frequent, template pictures, which need a whole
 * document laid out, are kept in _thumbs, while the table and colour pictures are drawn afresh.
 */
#include "ui/documents/template_picker.h"

#include "docs/doc_look_keys.h"
#include "docs/doc_page_kit.h"
#include "docs/invoice_document.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui::documents {

namespace {

// Pictures for the cards are 10 narrower than this and the cards 10 wider: a 74-wide picture sits
// in a 94-wide card.
constexpr int kLookCardWidth = 84;
constexpr int kLookThumbHeight = 76;

// The chosen card's border, in the colour of the look it stands for (the document's own
// colour, not the theme's): a ring over the card that lets every touch through.
class LookRing : public QWidget
{
public:
    LookRing(QWidget *card, QRgb color)
        : QWidget(card)
        , _color(QColor::fromRgb(color))
    {
        setObjectName(QStringLiteral("lookRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The ring is a child of the card but in no layout, so it watches the card's resize events
        // to keep covering it.
        card->installEventFilter(this);
        setGeometry(card->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The event is only observed; returning true would stop the card from handling its own
        // resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the whole ring
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

private:
    QColor _color;
};

// There is no way back to unselected: the ring lives as long as its card, and a new choice
// replaces the cards. raise() keeps the ring above the card's other children.
void setLookCardColor(QWidget *card, QRgb color, bool selected)
{
    if (selected)
        (new LookRing(card, color))->raise();
}

QToolButton *lookCard(const QString &name, const QString &caption, const QImage &thumb,
        bool selected, QRgb color, QWidget *parent)
{
    auto *card = new QToolButton(parent);
    card->setObjectName(name);
    card->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    card->setText(caption);
    card->setIcon(QIcon(QPixmap::fromImage(thumb)));
    // The icon size has to match the picture, or the button would show it at the style's default
    // icon size.
    card->setIconSize(thumb.size());
    card->setFixedWidth(kLookCardWidth + 10);
    setLookCardColor(card, color, selected);
    kit::setRole(card, QStringLiteral("lookCard"));
    kit::setState(card, "selected", selected);
    return card;
}

QLabel *lookSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    kit::setRole(label, QStringLiteral("strong"));
    return label;
}

} // namespace

TemplatePicker::TemplatePicker(std::shared_ptr<core::InvoiceDoc> doc, std::function<void()> onChanged)
    : ModalDialog(Placement::Bottom), _doc(std::move(doc)), _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("templatePicker"));
    setMaxCardHeightRatio(1.0);
    _holder = new QVBoxLayout(card());
    _holder->setContentsMargins(16, 0, 16, 20);
    // rebuild() adds to _holder and reads _doc, so both must be set by now.
    rebuild();
}

QStringList TemplatePicker::sections() const
{
    QStringList out;
    if (!_content)
        return out;
    // Looks at direct children only, and these stand in the order they were created, which is the
    // order on screen. The layout is a child too but has no such name.
    for (QObject *child : _content->children())
        if (child->objectName().startsWith(QLatin1String("section-")))
            out << child->objectName();
    return out;
}

// The order matters: the document is edited first so that rebuild() shows the new choice, and the
// owner is told last, when the picker and the document agree. The owner's callback may be empty.
void TemplatePicker::change(const std::function<void(core::InvoiceDoc &)> &edit)
{
    edit(*_doc);
    rebuild();
    if (_onChanged)
        _onChanged();
}

// The id joins the values that tell one picture from another: template key, font, accent, letter
// style and width. While these stay the same, as when only the paper changes, a rebuild reuses the
// picture; a new accent in the sample gives a new id and a new drawing.
QImage TemplatePicker::keptThumb(const QString &key, const core::InvoiceDoc &doc, int width)
{
    const core::InvoiceDoc sample = docs::sampleLookDoc(key, doc);
    const QString id = QStringList{key, sample.font, sample.accent, sample.letterStyle, QString::number(width)}
                               .join(QLatin1Char('|'));
    if (auto it = _thumbs.constFind(id); it != _thumbs.constEnd())
        return *it;
    const QImage image = templateThumb(key, doc, width);
    _thumbs.insert(id, image);
    return image;
}

QImage TemplatePicker::templateThumb(const QString &key, const core::InvoiceDoc &doc, int width)
{
    const core::InvoiceDoc sample = docs::sampleLookDoc(key, doc);
    const docs::DocPage page = docs::InvoiceDocument(sample, docs::sampleLookCompany()).build();
    // Fits the page's full width into `width` pixels. The image has a fixed height, so the part of
    // the page below it is cut off and the card shows the top of the document.
    const double scale = width / docs::kPageWidth;
    QImage image(width, kLookThumbHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        page.picture.paint(p);
    }
    return image;
}

// The height of 51 is a 12 header, a 3 gap and three rows 12 apart. Rows are 10 high and start at
// 15, 27 and 39, so the last ends at 49.
QImage TemplatePicker::tableThumb(const QString &key, QRgb color)
{
    const double w = kLookCardWidth - 10;
    QImage image(int(w), 12 + 3 + 3 * 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgba(color);
    const QRectF head(0, 0, w, 12);
    if (key == QLatin1String("filled")) {
        p.fillRect(head, c);
    } else if (key == QLatin1String("grid")) {
        QColor tint = c;
        tint.setAlphaF(0.15);
        p.fillRect(head, tint);
        p.setPen(QPen(c, 0.6));
        p.drawRect(head);
    } else {
        // Any key other than filled and grid, so striped and minimal too, gets just a line under
        // the header.
        p.setPen(QPen(c, 1.5));
        p.drawLine(QPointF(0, 12), QPointF(w, 12));
    }
    for (int i = 0; i < 3; ++i) {
        const QRectF row(0, 15 + i * 12, w, 10);
        if (key == QLatin1String("striped")) {
            // Rows 0 and 2 are tinted and row 1 is left bare, which is enough to show the stripes.
            if (i % 2 == 0) {
                QColor tint = c;
                tint.setAlphaF(0.10);
                p.fillRect(row, tint);
            }
        } else if (key == QLatin1String("grid")) {
            p.setPen(QPen(QColor::fromRgba(0xFFCBD2DE), 0.5));
            // Grid rows are boxed. Of the remaining styles minimal gets nothing, and the others,
            // filled included, a thin line under each row.
            p.drawRect(row);
        } else if (key != QLatin1String("minimal")) {
            p.setPen(QPen(QColor::fromRgba(0xFFE5E8EF), 1));
            p.drawLine(row.bottomLeft(), row.bottomRight());
        }
    }
    return image;
}

void TemplatePicker::rebuild()
{
    // The old content leaves the card at once, so it takes no room beside the new one, but it is
    // deleted later: rebuild() can be running inside the click of one of its own buttons, and
    // deleting that button now would pull it away under its signal.
    if (_content) {
        _content->hide();
        _content->setParent(nullptr);
        _content->deleteLater();
    }
    _content = new QWidget(card());
    auto *column = new QVBoxLayout(_content);
    column->setSpacing(12);
    const core::InvoiceDoc &d = *_doc;
    // Makes a titled box in the column and returns it with its layout. The name must begin with
    // "section-" for sections() to find it.
    auto section = [&](const char *name, const QString &label) {
        auto *box = new QWidget(_content);
        box->setObjectName(QString::fromLatin1(name));
        auto *v = new QVBoxLayout(box);
        v->addWidget(lookSectionLabel(label, box));
        column->addWidget(box);
        return std::pair{box, v};
    };
    auto grid = [](QVBoxLayout *v) {
        auto *g = new QGridLayout;
        g->setSpacing(10);
        v->addLayout(g);
        return g;
    };

    {
        auto [box, v] = section("section-templates", QStringLiteral("ຮູບແບບເອກະສານ"));
        QGridLayout *g = grid(v);
        int i = 0;
        for (const docs::LookKey &t : docs::templateKeys()) {
            // Copied so that the click handler holds its own key; the loop's entry is out of reach
            // by the time of a click.
            const QString key = t.key;
            auto *c = lookCard(QStringLiteral("template-") + key, t.name,
                    keptThumb(key, d, kLookCardWidth - 10), d.templateKey == key,
                    docs::templateCardColor(key, d), box);
            connect(c, &QToolButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.templateKey = key; }); });
            // Four cards to a row: the card with index 5 goes to row 1, column 1.
            g->addWidget(c, i / 4, i % 4);
            ++i;
        }
    }
    // Shown for the letter template only. As each choice rebuilds the content, this section comes
    // and goes when the template changes.
    if (d.templateKey == QLatin1String("letter")) {
        auto [box, v] = section("section-letterStyle", QStringLiteral("ຮູບແບບຫົວຈົດໝາຍ"));
        auto *row = new QHBoxLayout;
        for (const docs::LookKey &s : docs::letterStyleKeys()) {
            const QString key = s.key;
            QPushButton *chip = kit::makeChip(QStringLiteral("letterStyle-") + key, s.name, box);
            kit::selectChip(chip, d.letterStyle == key);
            connect(chip, &QPushButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.letterStyle = key; }); });
            row->addWidget(chip);
        }
        v->addLayout(row);
    }
    if (docs::isOfficialGroup(d.templateKey)) {
        auto [box, v] = section("section-colour", QStringLiteral("ສີເອກະສານ"));
        QGridLayout *g = grid(v);
        // An empty accent means no colour was chosen, and black is then marked as the current one.
        const QString chosen = d.accent.isEmpty() ? QStringLiteral("black") : d.accent;
        int i = 0;
        for (const docs::LookKey &a : docs::accentKeys()) {
            const QString key = a.key;
            // The dot is 36 wide in a 42 square, which leaves a margin of 3 for the chosen
            // colour's ring: drawn at inset 1 with a pen 2 wide, it reaches exactly to the edges.
            QImage disc(42, 42, QImage::Format_ARGB32_Premultiplied);
            disc.fill(Qt::transparent);
            {
                QPainter p(&disc);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(QColor::fromRgba(a.color));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(3, 3, 36, 36));
                if (key == chosen) {
                    p.setPen(QPen(QColor::fromRgba(a.color), 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QRectF(1, 1, 40, 40));
                    p.setPen(QPen(Qt::white, 2.5));
                    p.drawPolyline(QPolygonF({QPointF(14, 21), QPointF(19, 26), QPointF(28, 16)}));
                }
            }
            auto *c = lookCard(QStringLiteral("accent-") + key, a.name, disc, key == chosen, a.color, box);
            connect(c, &QToolButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.accent = key; }); });
            // Colours stand six to a row, so index 7 lands in row 1, column 1.
            g->addWidget(c, i / 6, i % 6);
            ++i;
        }
    }
    {
        auto [box, v] = section("section-tableStyle", QStringLiteral("ຮູບແບບຕາຕະລາງ"));
        QGridLayout *g = grid(v);
        // One colour for every table picture and for the ring, so the cards preview the styles in
        // the document's current colour.
        const QRgb color = docs::currentAccentColor(d);
        int i = 0;
        for (const docs::LookKey &t : docs::tableStyleKeys()) {
            const QString key = t.key;
            auto *c = lookCard(QStringLiteral("tableStyle-") + key, t.name, tableThumb(key, color),
                    d.tableStyle == key, color, box);
            connect(c, &QToolButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.tableStyle = key; }); });
            g->addWidget(c, i / 4, i % 4);
            ++i;
        }
    }
    {
        auto [box, v] = section("section-font", QStringLiteral("ຟອນລາວ"));
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const docs::LookKey &f : docs::fontKeys()) {
            const QString key = f.key;
            auto *c = new QPushButton(box);
            c->setObjectName(QStringLiteral("font-") + key);
            const bool on = d.font == key;
            // The first line is sample text, the second the font's name, with a tick in front when
            // it is the chosen one.
            c->setText(QStringLiteral("ສະບາຍດີ ໃບບິນ\n") + (on ? QStringLiteral("✓ ") : QString()) + f.name);
            // Each button is set in the font it offers, so the sample text is its own preview.
            QFont font(docs::docFontFamily(key));
            font.setPointSize(12);
            c->setFont(font);
            // These are plain push buttons not made by lookCard(), so the ring, the role and the
            // selected state are set here by hand.
            setLookCardColor(c, docs::currentAccentColor(d), on);
            kit::setRole(c, QStringLiteral("lookCard"));
            kit::setState(c, "selected", on);
            connect(c, &QPushButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.font = key; }); });
            row->addWidget(c, 1);
        }
        v->addLayout(row);
    }
    {
        auto [box, v] = section("section-paper", QStringLiteral("ຂະໜາດເຈ້ຍ"));
        auto *row = new QHBoxLayout;
        for (const docs::LookKey &p : docs::paperKeys()) {
            const QString key = p.key;
            QPushButton *chip = kit::makeChip(QStringLiteral("paper-") + key, p.name, box);
            kit::selectChip(chip, d.paper == key);
            connect(chip, &QPushButton::clicked, this,
                    [this, key] { change([key](core::InvoiceDoc &x) { x.paper = key; }); });
            row->addWidget(chip);
        }
        // Takes up the spare width, so the chips keep together at the start of the row.
        row->addStretch(1);
        v->addLayout(row);
    }
    // Added when all the sections are in place, so the sheet is laid out once for the finished
    // content.
    _holder->addWidget(_content);
    relayout();
}

// There is no result to wait for, unlike with pickFromSheet(): each choice lands in `doc` as it is
// made, and `onChanged` tells the caller when to read it again.
TemplatePicker *showTemplatePicker(QWidget *context, std::shared_ptr<core::InvoiceDoc> doc,
        std::function<void()> onChanged)
{
    auto *picker = new TemplatePicker(std::move(doc), std::move(onChanged));
    picker->open(context);
    return picker;
}

} // namespace ui::documents

#include "moc_template_picker.cpp"
