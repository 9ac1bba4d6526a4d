#pragma once

// Rows of a list that is built again from its data after a change, and the closing row of
// the storefront's dialogs.

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

// Empties `layout`. Each row leaves the widget tree at once, so a lookup by name finds only
// the rows built next, and is deleted once the click that may have started this is over.
inline void clearRows(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// "ຍົກເລີກ" (closes `dialog` with false) and "ຕົກລົງ" (its default button, returned for the
// caller to connect), named `<prefix>Cancel` and `<prefix>Ok`, at the end of `column`.
inline QPushButton *addConfirmRow(ModalDialog *dialog, QVBoxLayout *column, const QString &prefix)
{
    auto *buttons = new QHBoxLayout();
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    auto *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), dialog->card());
    ok->setObjectName(prefix + QStringLiteral("Ok"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    dialog->setDefaultButton(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    return ok;
}

} // namespace ui
