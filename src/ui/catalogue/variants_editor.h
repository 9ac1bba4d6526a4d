#pragma once

// The variants page's editing view: the two axis groups (name, presets, value chips, value
// input) and the stock and price table (bulk bar, grouped heads, one row per active pair,
// restore and wholesale buttons, a sheet per row). State and rules live in
// core::VariantsEditorState; this view shows them and reports the variant list after every
// change of a row or of the set of rows, and the axis names after every change of a name or
// of group 2. A rebuild updates widgets in place: rows and chips are made or dropped only
// when they come or go, so the entry being typed in is never recreated. UI thread.

#include "core/catalogue/form/form_rows.h"
#include "core/catalogue/variants/variants_editor_state.h"
#include "core/common/ordered_map.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ui {

class FlowLayout;
class VariantTableRow;

class VariantsEditor : public QWidget
{
    Q_OBJECT
public:
    using VariantsCallback = std::function<void(const QList<core::FormVariant> &)>;
    using AxesCallback = std::function<void(const core::TextMap &)>;

    VariantsEditor(const QList<core::FormVariant> &variants, VariantsCallback onVariants,
            const core::TextMap &axes, AxesCallback onAxes, QWidget *parent = nullptr);
    ~VariantsEditor() override;

    core::VariantsEditorState &state() { return _state; }

    // True while the groups and the table stand side by side (760 wide and more).
    bool isWide() const { return _wide; }

    // Used by the table rows and the row sheet.
    void rowStockTyped(const QString &key);
    void rowChanged();
    void changed();
    void openRowSheet(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Group
    {
        core::VariantAxis axis;
        QFrame *box = nullptr;
        QLineEdit *name = nullptr;
        QWidget *chips = nullptr;
        FlowLayout *chipsLayout = nullptr;
        QStringList chipOrder;
        QHash<QString, QWidget *> chipByValue;
        QLineEdit *input = nullptr;
    };

    QWidget *buildGroupsPane();
    QWidget *buildTablePane();
    void buildGroup(Group &g, QWidget *parent);
    void applyLayout(int width);

    void rebuild();
    void syncGroup(Group &g);
    void syncTable();
    void syncCounts();

    void emitVariants();
    void emitAxes();
    void addTyped(Group &g);
    void requestRemoveValue(core::VariantAxis axis, const QString &value);
    void applyPreset(core::VariantAxis axis, int index);

    core::VariantsEditorState _state;
    VariantsCallback _onVariants;
    AxesCallback _onAxes;
    bool _wide = false;
    bool _layoutKnown = false;

    QBoxLayout *_outer;
    QScrollArea *_groupsScroll;
    QScrollArea *_tableScroll;
    QScrollArea *_columnScroll;
    QWidget *_column;
    QFrame *_divider;
    QWidget *_groupsPane;
    QWidget *_tablePane;

    std::array<Group, 2> _groups;
    QPushButton *_addGroupB;
    QWidget *_stepB;
    QToolButton *_closeGroupB;

    QLabel *_tableStepNumber;
    QLabel *_emptyHint;
    QFrame *_tableBox;
    QLabel *_summary;
    QComboBox *_bulkFilter;
    QLineEdit *_bulkStock;
    QLineEdit *_bulkPrice;
    QLabel *_wholesaleHead;
    QVBoxLayout *_rowsLayout;
    QList<QWidget *> _rowSequence;
    QHash<QString, VariantTableRow *> _rowByKey;
    QHash<QString, QLabel *> _headByA;
    QPushButton *_showWholesale;
    QPushButton *_restore;
};

} // namespace ui
