/*
 * Builds the printer list and reports a choice in two steps: a click first emits the row's printer
 * name through picked, then finishes the dialog with true. The row buttons are made once from the
 * given rows, and each one carries its own name.
 */
#include "ui/printing/printer_picker_dialog.h"

#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

PrinterPickerDialog::PrinterPickerDialog(const QString &title, const QList<Row> &rows)
{
    setObjectName(QStringLiteral("printerPickerDialog"));
    setMaxCardWidth(440);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);
    auto *heading = new QLabel(title, card());
    heading->setObjectName(QStringLiteral("printerPickerTitle"));
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    for (const Row &row : rows) {
        auto *button = new QPushButton(card());
        button->setObjectName(QStringLiteral("printer-option"));
        // The bare name is kept apart from the button's text, which may also hold the note on a
        // second line.
        button->setProperty("printerName", row.name);
        kit::setRole(button, QStringLiteral("featureTile"));
        button->setIcon(materialIcon(row.icon, row.iconColor));
        button->setIconSize(QSize(22, 22));
        button->setText(buttonText(row.note.isEmpty() ? row.name : row.name + QLatin1Char('\n') + row.note));
        if (row.checked) {
            // The check mark sits in a layout on the button itself; the stretch pushes it to the
            // right end, over the same row as the text.
            auto *line = new QHBoxLayout(button);
            line->setContentsMargins(0, 0, 12, 0);
            line->addStretch();
            auto *check = new QLabel(materialGlyph(QStringLiteral("check")), button);
            check->setObjectName(QStringLiteral("printer-option-check"));
            check->setFont(materialFont(22));
            kit::setRole(check, QStringLiteral("success"));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(check);
        }
        // The click comes after the caller's row list may be gone, so the handler holds its own
        // copy of the name.
        const QString name = row.name;
        connect(button, &QPushButton::clicked, this, [this, name] {
            // A further click on a dialog that has already finished must not report a second name.
            if (isFinished())
                return;
            Q_EMIT picked(name);
            done(true);
        });
        layout->addWidget(button);
    }
}

} // namespace ui

#include "moc_printer_picker_dialog.cpp"
