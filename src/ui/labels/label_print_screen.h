#pragma once

// The barcode label page: the shop's products filtered by category chip and name, ticked one
// by one or all shown at once, and printed with one label each, a fixed count or by stock
// (printProductLabels). The state is LabelPrintModel's. Event-loop thread.

#include "core/catalogue/categories/category_choice.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace data {
class ImageLoader;
class PosRepository;
} // namespace data

namespace ui {

class LabelPrintModel;

class LabelPrintScreen : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        data::PosRepository &repo;
        PrintingServices printing;
        data::ImageLoader *images = nullptr; // the products' pictures; none: the box icon
    };

    LabelPrintScreen(Services services, QList<core::CategoryChoice> categories, QWidget *parent = nullptr);

    LabelPrintModel &model() { return *_model; }

private:
    void rebuild();
    QCoro::Task<> doPrint();

    Services _s;
    LabelPrintModel *_model;
    QList<QPushButton *> _categoryChips;
    QList<QPushButton *> _modeChips;
    QLineEdit *_count;
    QWidget *_list;
    QVBoxLayout *_listLayout;
    QLabel *_empty;
    QCheckBox *_all;
    QLabel *_allText;
    QWidget *_header;
    QPushButton *_print;
    bool _printing = false;
};

} // namespace ui
