#pragma once

// The bottom sheet that asks which document a bill becomes: receipt, invoice, delivery note
// or warranty card, each a row with its icon, colour and title. A tap closes the sheet with
// that type; dismissing it chooses nothing.

#include "core/documents/doc_models.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <functional>

class QLabel;

namespace ui::documents {

class DocTypeSheet : public ModalDialog
{
    Q_OBJECT
public:
    DocTypeSheet(QList<core::DocType> types, std::function<void(core::DocType)> onChosen);
    void setHeading(const QString &text);

private:
    QLabel *_heading;
};

// The icon of a document type (Material name).
QString docTypeIcon(core::DocType type);

} // namespace ui::documents
