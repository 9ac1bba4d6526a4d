#pragma once

// The full-screen variants page over the product dialog: a top bar (back arrow, title, count
// line), the variants editor and the "ແລ້ວ" button. Every way out (arrow, button, Escape or
// the device's back key) returns the latest variant list and axis names the editor reported,
// or what came in when nothing was reported. UI thread.

#include "core/catalogue/form/form_rows.h"
#include "core/common/ordered_map.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

class QLabel;

namespace ui {

class VariantsEditor;

struct VariantsResult
{
    QList<core::FormVariant> variants;
    core::TextMap axes;
};

class VariantsEditorPage : public QWidget
{
    Q_OBJECT
public:
    VariantsEditorPage(const core::TextMap &axes, const QString &productName,
            const QList<core::FormVariant> &variants, QWidget *parent = nullptr);

    // Pushes the page onto the navigator of `context` and completes when it is left.
    static QCoro::Task<VariantsResult> open(QWidget *context, core::TextMap axes,
            QString productName, QList<core::FormVariant> variants);

    VariantsEditor *editor() const { return _editor; }
    const VariantsResult &result() const { return _result; }

    // Leaves the page with the result.
    void done();

Q_SIGNALS:
    void closedWith(const ui::VariantsResult &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    VariantsResult _result;
    VariantsEditor *_editor;
    QLabel *_summary;
    bool _finished = false;
};

} // namespace ui
