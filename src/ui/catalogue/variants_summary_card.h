#pragma once

// The card that stands for a product's variants in the product dialogs: count, stock and
// sold-out line, the values of each axis as chips, and the way into the variants page. The
// card and its button run the press callback. Keeps no state; UI thread.

#include "core/catalogue/form/form_rows.h"
#include "core/common/ordered_map.h"

#include <QFrame>

#include <functional>

namespace ui {

class VariantsSummaryCard : public QFrame
{
    Q_OBJECT
public:
    VariantsSummaryCard(const QList<core::FormVariant> &variants, const core::TextMap &axes,
            std::function<void()> onPress, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onPress;
};

} // namespace ui
