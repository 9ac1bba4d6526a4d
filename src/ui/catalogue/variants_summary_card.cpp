/*
 * Builds a one-time picture of a product's variants and turns a press into one callback. The
 * constructor summarizes the list once, and that summary decides the title, the button and which
 * axis lines appear. Nothing updates the card later, so changed variants need a new card. A click
 * on the button and a release on the card itself both end in the same callback.
 */
#include "ui/catalogue/variants_summary_card.h"

#include "core/catalogue/variants/variant_pick.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// "name: " and the first eight values as chips, "+n" for the rest.
QWidget *axisLine(const QString &name, const QStringList &values, const char *key, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(key));
    auto *flow = new FlowLayout(line, 4, 4);
    flow->addWidget(roleLabel(name + QStringLiteral(": "), "fieldLabel", line));
    // Ten values give eight chips and "+2"; exactly eight give eight chips and no counter.
    for (qsizetype i = 0; i < values.size() && i < 8; ++i) {
        auto *chip = roleLabel(values[i], "smallChip", line);
        chip->setWordWrap(false);
        flow->addWidget(chip);
    }
    if (values.size() > 8) {
        auto *more = roleLabel(QStringLiteral("+%1").arg(values.size() - 8), "hint", line);
        more->setObjectName(QStringLiteral("more"));
        flow->addWidget(more);
    }
    return line;
}

} // namespace

VariantsSummaryCard::VariantsSummaryCard(const QList<core::FormVariant> &variants,
        const core::TextMap &axes, std::function<void()> onPress, QWidget *parent)
    : QFrame(parent)
    , _onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("variants-card"));
    setProperty("uiRole", "accentCard");
    setCursor(Qt::PointingHandCursor);
    const core::VariantsSummary s = core::summarizeVariants(variants);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *mark = new QLabel(this);
    mark->setProperty("iconName", QStringLiteral("style"));
    top->addWidget(mark);
    auto *titles = new QVBoxLayout;
    auto *title = roleLabel(core::variantsCardTitle(s), "sectionTitle", this);
    title->setObjectName(QStringLiteral("variants-card-title"));
    titles->addWidget(title);
    if (s.count > 0) {
        auto *stock = roleLabel(core::variantsCardStockLine(s), "hint", this);
        stock->setObjectName(QStringLiteral("variants-card-stock"));
        titles->addWidget(stock);
    }
    top->addLayout(titles, 1);
    // With no variants the button invites adding the first ones and an example line follows below;
    // otherwise it offers managing them and the stock line is shown.
    auto *button = s.count == 0
            ? variantButton(QStringLiteral("ເພີ່ມແບບ"), "primary", this, QStringLiteral("add"))
            : variantButton(QStringLiteral("ຈັດການແບບ"), "primary", this, QStringLiteral("tune"));
    button->setObjectName(QStringLiteral("variants-card-button"));
    top->addWidget(button);
    layout->addLayout(top);
    connect(button, &QPushButton::clicked, this, [this] {
        // Runs a local copy, so the function stays alive even if the callback destroys this card
        // and its member with it.
        const auto cb = _onPress;
        if (cb)
            cb();
    });

    if (s.count == 0) {
        layout->addWidget(roleLabel(
                QStringLiteral("ເຊັ່ນ ໄຊ S, M, L × ສີ ດຳ, ຂາວ · ແຕ່ລະແບບມີສະຕັອກ ແລະ ລາຄາຂອງມັນ"), "hint",
                this));
    }
    // Each axis is tested on its own, so a product with values on one axis gets a single line. The
    // Lao word is the label used when the map has no name under that key.
    if (!s.valuesA.isEmpty()) {
        layout->addWidget(axisLine(axes.value(QStringLiteral("a"), QStringLiteral("ໄຊ")), s.valuesA,
                "variants-card-a", this));
    }
    if (!s.valuesB.isEmpty()) {
        layout->addWidget(axisLine(axes.value(QStringLiteral("b"), QStringLiteral("ສີ")), s.valuesB,
                "variants-card-b", this));
    }
}

void VariantsSummaryCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Dragging off the card before letting go cancels the press. The button consumes its own left
    // clicks, so they don't run the callback a second time here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Copied for the same reason as in the button's handler; nothing may touch the card after
        // the call.
        const auto cb = _onPress;
        if (cb)
            cb();
    }
}

} // namespace ui

#include "moc_variants_summary_card.cpp"
