#pragma once

// The zone block of the shop configuration dialog: one card per zone, an add tile and the
// total of spots. It keeps no state: the dialog gives it the list and rebuilds it with the
// list that zonesChanged hands over. A card or the add tile opens a ZoneSheet, a bottom sheet
// that edits one zone and closes with its ZoneEditResult (nothing when dismissed). UI thread.

#include "base/clock.h"
#include "core/tables/zone_editing.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui {

class ZoneServiceFields;
class ZoneSheetModel;

class TableZonesEditor : public QWidget
{
    Q_OBJECT

public:
    // Fees are shown in `currency`, the shop's base currency.
    TableZonesEditor(QList<core::TableZone> zones, QString currency, const base::Clock &clock,
            QWidget *parent = nullptr);

    const QList<core::TableZone> &zones() const { return _zones; }
    void setZones(QList<core::TableZone> zones);
    // Opens the sheet for a zone, or for a new one with none.
    void edit(const std::optional<core::TableZone> &zone);

Q_SIGNALS:
    void zonesChanged(const QList<core::TableZone> &zones);

private:
    void rebuild();
    QWidget *card(const core::TableZone &zone);

    QList<core::TableZone> _zones;
    QString _currency;
    const base::Clock &_clock;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
};

class ZoneSheet : public ModalDialog
{
    Q_OBJECT

public:
    ZoneSheet(std::optional<core::TableZone> zone, QSet<QString> takenNames, bool canDelete,
            const base::Clock &clock, const QString &currency);

    ZoneSheetModel &model() { return *_model; }
    // Valid once the sheet closed accepted.
    const core::ZoneEditResult &editResult() const { return _result; }

protected:
    int cardHeightForWidth(int width) const override;

private:
    void refresh();
    void rebuildPreview();
    void onSave();

    ZoneSheetModel *_model;
    core::ZoneEditResult _result;
    QWidget *_body;
    QLabel *_glyph;
    QLabel *_title;
    QLineEdit *_name;
    QLineEdit *_numbers;
    QLabel *_numbersHelp;
    QLabel *_previewCount;
    QWidget *_preview;
    QList<QPushButton *> _icons;
    QList<QPushButton *> _swatches;
    ZoneServiceFields *_service;
    QLabel *_renameWarning;
    QLabel *_error;
    QPushButton *_save;
};

} // namespace ui
