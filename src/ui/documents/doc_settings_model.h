#pragma once

// The document defaults of a shop as its settings page edits them: the look new documents
// start with, the bank text, the closing terms of each type, the signature and the stamp. They
// are read once when the model is made and written back in one merge by save(); until then
// nothing is stored. No widgets.

#include "core/documents/doc_models.h"
#include "data/documents/doc_store.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace ui::documents {

enum class DocImage { Signature, Stamp };

class DocSettingsModel
{
public:
    explicit DocSettingsModel(data::DocStore &store);

    // Carries the default look through the look picker; only its four look keys are kept.
    std::shared_ptr<core::InvoiceDoc> look() const { return _look; }
    // "ແບບ: <template> · ຟອນ: <font>".
    QString lookSummary() const;

    QString bank() const { return _bank; }
    void setBank(QString text) { _bank = std::move(text); }

    // The types that have terms, in the order their chips show.
    static QList<core::DocType> termsTypes();
    core::DocType termsType() const { return _termsType; }
    void setTermsType(core::DocType type) { _termsType = type; }
    QString terms(core::DocType type) const { return _terms.value(core::docTypeName(type)); }
    void setTerms(core::DocType type, QString text) { _terms[core::docTypeName(type)] = std::move(text); }

    QString image(DocImage which) const { return which == DocImage::Signature ? _sig : _stamp; }
    void setImage(DocImage which, QString b64);
    // Whether the picture's text decodes (only then it shows and can be deleted).
    bool hasImage(DocImage which) const;
    // A picked file's bytes, scaled down to 500 at most; false (nothing changed) when they are
    // no picture.
    bool takePicked(DocImage which, const QByteArray &bytes);

    // The eight keys, merged into the shop configuration in one write.
    base::Json values() const;
    void save();

private:
    data::DocStore &_store;
    std::shared_ptr<core::InvoiceDoc> _look;
    QString _bank;
    QMap<QString, QString> _terms;
    QString _sig;
    QString _stamp;
    core::DocType _termsType = core::DocType::quotation;
};

} // namespace ui::documents
