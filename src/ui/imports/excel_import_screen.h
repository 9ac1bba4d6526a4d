#pragma once

// The spreadsheet import page: adds products in bulk or takes a whole stock count from a
// workbook. It offers the mode's template, reads a picked .xlsx into rows, shows them for
// checking (ticks, category fixes, the duplicate choice) and saves the ready rows, then closes
// itself. The state and its rules are ExcelImportModel's. Event-loop thread.

#include "base/module.h"
#include "core/catalogue/categories/category_choice.h"
#include "core/sheet/import_row.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class Perms;
class ShopFinance;
}

namespace data {
class ImportSaving;
class PosRepository;
class ShareUi;
}

namespace ui {

class ExcelImportModel;

class ExcelImportScreen : public QWidget
{
    Q_OBJECT
public:
    // Asks for the workbook to read: its path, or nothing when the user cancelled.
    using FilePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *)>;
    struct Services
    {
        data::PosRepository &repo;
        const core::Perms &perms; // what the person at the till may import, asked at each step
        const core::ShopFinance &finance; // the shop's base currency, of the prices shown
        data::ShareUi *share = nullptr; // null: the desktop's save dialog
        FilePicker pickFile;            // empty: the desktop's file dialog
        base::Modules modules{QString()}; // the program's, which the templates encode through
    };

    ExcelImportScreen(Services services, QList<core::CategoryChoice> categories, QWidget *parent = nullptr);
    ~ExcelImportScreen() override;

    ExcelImportModel &model() { return *_model; }

private:
    void rebuild();
    void onTab(core::ImportMode mode);
    QWidget *makeIntro();
    QWidget *makePreview();
    QWidget *makeRowCard(int index, QWidget *parent);
    QCoro::Task<> pickFile();
    QCoro::Task<> downloadTemplate();
    QCoro::Task<> save();

    Services _s;
    std::unique_ptr<data::ShareUi> _ownShare;
    std::unique_ptr<data::ImportSaving> _saving;
    ExcelImportModel *_model;
    QPushButton *_tabProducts;
    QPushButton *_tabStock;
    QProgressBar *_progress;
    QVBoxLayout *_bodyLayout;
    QWidget *_body = nullptr;
    QWidget *_bottom;
    QPushButton *_cancel;
    QPushButton *_save;
};

} // namespace ui
