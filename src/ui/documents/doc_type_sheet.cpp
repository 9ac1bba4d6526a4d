/*
 * Builds a modal sheet with one row for each type the caller passes, in the order given, and
 * reports the tapped one through a callback. The heading starts with a text about making a
 * document from a bill, and setHeading() replaces it for other uses. docTypeIcon() also serves
 * callers outside the sheet.
 */
#include "ui/documents/doc_type_sheet.h"

#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::documents {

QString docTypeIcon(core::DocType type)
{
    // There is no default case, so a compiler can warn when a type is added without an icon. A
    // value that matches no case gets the general icon below.
    switch (type) {
    case core::DocType::quotation:
        return QStringLiteral("request_quote");
    case core::DocType::invoice:
        return QStringLiteral("receipt_long");
    case core::DocType::receipt:
        return QStringLiteral("paid");
    case core::DocType::delivery:
        return QStringLiteral("local_shipping");
    case core::DocType::warranty:
        return QStringLiteral("verified_user");
    case core::DocType::po:
        return QStringLiteral("shopping_cart");
    }
    return QStringLiteral("description");
}

DocTypeSheet::DocTypeSheet(QList<core::DocType> types, std::function<void(core::DocType)> onChosen)
    : ModalDialog(Placement::Bottom)
{
    setObjectName(QStringLiteral("docTypeSheet"));
    auto *column = new QVBoxLayout(card());
    _heading = new QLabel(QStringLiteral("ອອກເອກະສານ A4 ຈາກບິນນີ້"), card());
    _heading->setObjectName(QStringLiteral("docTypeSheetTitle"));
    kit::setRole(_heading, QStringLiteral("dialogTitle"));
    column->addWidget(_heading);
    // The rows share one copy of the callback, which the click handlers keep alive between them.
    auto chosen = std::make_shared<std::function<void(core::DocType)>>(std::move(onChosen));
    for (core::DocType type : types) {
        auto *row = new QPushButton(materialIcon(docTypeIcon(type), QColor::fromRgba(core::docTypeColor(type))),
                core::docTypeTitle(type), card());
        row->setObjectName(QStringLiteral("docTypeRow-") + core::docTypeName(type));
        row->setFlat(true);
        row->setIconSize(QSize(24, 24));
        row->setMinimumHeight(48);
        column->addWidget(row);
        connect(row, &QPushButton::clicked, this, [this, type, chosen] {
            // The sheet closes first, so the callback can open a page or another dialog without
            // the sheet in front. An empty callback is allowed, and a tap then only closes.
            done(true);
            if (*chosen)
                (*chosen)(type);
        });
    }
}

void DocTypeSheet::setHeading(const QString &text)
{
    _heading->setText(text);
}

} // namespace ui::documents

#include "moc_doc_type_sheet.cpp"
