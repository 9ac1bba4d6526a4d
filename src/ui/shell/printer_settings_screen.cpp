#include "ui/shell/printer_settings_screen.h"

#include "ui/kit/lao_label.h"
#include "ui/kit/style_role.h"
#include "ui/shell/app_colors.h"
#include "ui/shell/material_icons.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

PrinterSettingsScreen::PrinterSettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printerSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("printerSettingsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(header, QStringLiteral("plainPage"));
    auto *row = new QHBoxLayout(header);
    auto *back = new QToolButton(header);
    back->setObjectName(QStringLiteral("printerSettingsBack"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), AppColors::textStrong()));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    row->addWidget(back);
    auto *title = new QLabel(QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມ"), header);
    title->setObjectName(QStringLiteral("printerSettingsTitle"));
    kit::setTone(title, kit::Tone::Title);
    row->addWidget(title, 1);
    layout->addWidget(header);
    layout->addStretch();
}

} // namespace ui
