#pragma once

// The state of the document printer settings page: how documents print (through the print
// dialog every time, or straight to the chosen office printer), which printer that is, the
// paper A5 job tickets are printed on, and the receipt printer's name (to warn before it is
// chosen for documents). Every change is written to the preferences at once. Event-loop
// thread.

#include "base/pref_key.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ui {

class DocPrinterSettingsModel : public QObject
{
    Q_OBJECT
public:
    struct PaperChoice
    {
        QString word; // the value of `hold_a5_paper`
        QString title;
        QString explanation;
    };
    static const QList<PaperChoice> &paperChoices();

    explicit DocPrinterSettingsModel(PrintingServices services, QObject *parent = nullptr);

    // Reads `doc_print_mode` ("ask"), `doc_printer_name`, `win_printer_name` and
    // `hold_a5_paper` ("a4x2").
    void load();
    bool isLoaded() const { return _loaded; }

    QString mode() const { return _mode; }
    QString printerName() const { return _printer; }
    QString receiptPrinter() const { return _receiptPrinter; }
    QString paper() const { return _paper; }

    void setAsk();
    // "direct" when a printer is chosen (true); without one nothing changes (false) and the
    // page opens the printer picker instead.
    bool setDirect();
    void setPaper(const QString &word);
    // True for the receipt printer's name (never when no receipt printer is set).
    bool isReceiptPrinter(const QString &name) const;
    // The document printer, then the mode "direct".
    void choosePrinter(const QString &name);

    // The chosen printer, or that none is chosen yet.
    QString directExplanation() const;
    QString pickLabel() const;

    // The system's printer names in its order; empty on any error.
    QStringList printers() const;
    // The A4 test page, printed like any document; errors reach the caller.
    QCoro::Task<> printTestPage();

Q_SIGNALS:
    void loaded();
    void changed();

private:
    void write(const base::PrefKey<QString> &key, const QString &value);

    PrintingServices _services;
    QString _mode = QStringLiteral("ask");
    QString _printer;
    QString _receiptPrinter;
    QString _paper = QStringLiteral("a4x2");
    bool _loaded = false;
};

} // namespace ui
