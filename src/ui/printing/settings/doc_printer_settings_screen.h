#pragma once

// The document printer settings page: the office printer for A4 and A5 documents, apart from
// the receipt printer. How documents print (ask every time, or straight to the chosen
// printer), the printer picker, the paper of A5 job tickets and an A4 test page. Opened by id
// (pages::docPrinterSettings); its model holds the state.
//
// Keys: "docPrinterSettingsScreen", "doc-settings-loading", "doc-settings-content",
// "doc-mode-ask", "doc-mode-direct" (its explanation "doc-mode-direct-subtitle"), "doc-pick",
// "doc-paper-a4x2", "doc-paper-a4", "doc-paper-a5", "doc-test-print".

#include <QCoro/QCoroTask>

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace ui {

struct PrintingServices;

class DocPrinterSettingsModel;

class DocPrinterSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit DocPrinterSettingsScreen(const PrintingServices &services, QWidget *parent = nullptr);

    DocPrinterSettingsModel *model() const { return _model; }

private:
    QWidget *buildContent();
    QWidget *card(const QString &title, const QString &icon, QWidget *parent);
    QPushButton *choice(const QString &key, const QString &title, const QString &explanation, QWidget *parent);
    void onLoaded();
    void follow();
    void onDirect();
    QCoro::Task<> pick();
    QCoro::Task<> test();

    DocPrinterSettingsModel *_model;
    QStackedWidget *_stack;
    QAbstractButton *_ask = nullptr;
    QAbstractButton *_direct = nullptr;
    QLabel *_directSubtitle = nullptr;
    QPushButton *_pick = nullptr;
    QHash<QString, QAbstractButton *> _papers;
};

} // namespace ui
