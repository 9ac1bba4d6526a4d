#pragma once

// The page where a shop sets the defaults of its documents: the look new documents start
// with, the bank text, the closing terms of each type, the signature (drawn or uploaded) and
// the stamp. Saving writes them in one merge, says so and closes; back discards every change.

#include "data/documents/doc_store.h"
#include "ui/documents/doc_settings_model.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace data {
class ImagePicker;
}

namespace ui::documents {

using DocPickerFactory = std::function<std::unique_ptr<data::ImagePicker>(QWidget *page)>;

class DocSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    DocSettingsScreen(data::DocHost host, DocPickerFactory pickers, QWidget *parent = nullptr);

    DocSettingsModel &model() { return _model; }
    void save();
    // Draws a new signature on the pad; completes when the pad closed.
    QCoro::Task<> drawSignature();
    QCoro::Task<> pickImage(DocImage which);

Q_SIGNALS:
    // The page closed, saved or not.
    void closed();

private:
    QWidget *imageRow(DocImage which);
    void refreshLook();
    void refreshImages();
    void showTerms(core::DocType type);

    data::DocHost _host;
    DocSettingsModel _model;
    DocPickerFactory _pickers;
    QLabel *_lookSummary;
    QPlainTextEdit *_bank;
    QPlainTextEdit *_terms;
    QList<QPushButton *> _termsChips;
    QWidget *_imageRows;
    bool _closed = false;
};

} // namespace ui::documents
