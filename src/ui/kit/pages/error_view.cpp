/*
 * Builds a fixed page, a glyph over a two-line text, held in the vertical middle by a stretch at
 * each end. Reporting is static and separate from showing: Navigator::buildPage first logs the
 * exception, then creates the view, which carries no detail of the failure.
 */
#include "ui/kit/pages/error_view.h"

#include "base/log.h"
#include "base/error.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

ErrorView::ErrorView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorView"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *icon = new QLabel(materialGlyph(QStringLiteral("refresh")), this);
    icon->setObjectName(QStringLiteral("errorViewIcon"));
    // The glyph is text in the label, so it needs the icon font to be drawn as an icon.
    icon->setFont(materialFont(40));
    icon->setAlignment(Qt::AlignCenter);
    kit::setRole(icon, QStringLiteral("stateIcon"));
    layout->addWidget(icon);
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("errorViewText"));
    setWrappedText(text, QStringLiteral("ໂຫຼດໜ້ານີ້ບໍ່ສຳເລັດ\nກະລຸນາລອງໃໝ່ ຫຼື ເປີດແອັບຄືນ"));
    text->setAlignment(Qt::AlignCenter);
    kit::setTone(text, kit::Tone::Muted);
    layout->addWidget(text);
    layout->addStretch();
}

void ErrorView::report(const std::exception &e)
{
    base::logLine(QStringLiteral("ERROR(view): ") + base::errorText(e));
}

} // namespace ui

#include "moc_error_view.cpp"
