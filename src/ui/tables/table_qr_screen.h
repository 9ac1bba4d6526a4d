#pragma once

// The table QR page: one code per spot that opens the shop's web menu for that spot. The
// staff copy a spot's link, enlarge its code, print it on the receipt printer as a narrow
// ticket, print it alone on A4, or print every shown code as A4 cut-out cards. The keys,
// counts and payloads come from core::TableQrPlan; nothing is stored. UI thread.

#include "core/tables/table_qr.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace ui {

class TableQrScreen : public QWidget
{
    Q_OBJECT

public:
    // Prints through `printing` (the program's printing services); the codes link below
    // `menuBaseUrl`, read at each code (the shop's online menu address now).
    TableQrScreen(PrintingServices printing, std::function<QString()> menuBaseUrl, QString shopId,
            QString unitLabel, QString tableNumbers, QList<core::TableZone> zones,
            QWidget *parent = nullptr);

    core::TableQrPlan &plan() { return _plan; }
    // The payload of spot key `key`.
    QString qrDataFor(const QString &key) const;

    // The font file the A4 documents are set in (tests point it elsewhere).
    void setFontFile(QString file) { _fontFile = std::move(file); }

    void copyLink(const QString &payload);
    void showZoomDialog(const QString &payload, const QString &key);
    QCoro::Task<> printTableThermal(QString key);
    QCoro::Task<> printOneQr(QString key);
    QCoro::Task<> printAllQrs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void rebuildChips();
    void rebuildGrid();
    void placeCards();
    QWidget *card(int index, const QString &key);
    // Runs an A4 print; a failure shows the printer-problem dialog.
    void runDocumentPrint(QCoro::Task<> task);

    PrintingServices _printing;
    std::function<QString()> _menuBaseUrl;
    core::TableQrPlan _plan;
    QString _fontFile;
    QLabel *_title;
    QLabel *_count;
    QPushButton *_minus;
    QPushButton *_plus;
    QWidget *_chips;
    QHBoxLayout *_chipRow;
    QWidget *_grid;
    QGridLayout *_gridLayout;
    QList<QWidget *> _cards;
    int _columns = 0;
};

} // namespace ui
