/*
 * Holds an editable copy of the document defaults between one read of the store and one write
 * back. The constructor copies the preferences into a scratch document, a bank text, a map of
 * terms and two picture strings. The setters touch only those copies, and values() turns them into
 * the JSON that save() hands over. Pictures stay as base64 text from loading to saving.
 */
#include "ui/documents/doc_settings_model.h"

#include "core/documents/doc_image_util.h"
#include "docs/doc_look_keys.h"

namespace ui::documents {

namespace {

constexpr int kDocSettingsPictureLimit = 500;

} // namespace

DocSettingsModel::DocSettingsModel(data::DocStore &store)
    : _store(store)
{
    const data::DocPrefs prefs = _store.prefs();
    _look = std::make_shared<core::InvoiceDoc>(QStringLiteral("look"), prefs.docTemplate, prefs.docFont,
            prefs.docAccent, _store.nowMs());
    _look->tableStyle = prefs.docTableStyle;
    _bank = prefs.docBank;
    // Each offered type gets an entry under its type name, empty when the preferences hold no
    // terms for it.
    for (core::DocType t : termsTypes())
        _terms.insert(core::docTypeName(t), prefs.docTerms.value(core::docTypeName(t)));
    _sig = prefs.docSignature;
    _stamp = prefs.docStamp;
}

QList<core::DocType> DocSettingsModel::termsTypes()
{
    return core::offeredDocTypes();
}

QString DocSettingsModel::lookSummary() const
{
    const QString font = _look->font == QLatin1String("noto") ? QStringLiteral("Noto Sans Lao")
                                                               : QStringLiteral("Phetsarath OT");
    return QStringLiteral("ແບບ: ") + docs::templateLaoName(_look->templateKey) + QStringLiteral(" · ຟອນ: ") + font;
}

void DocSettingsModel::setImage(DocImage which, QString b64)
{
    (which == DocImage::Signature ? _sig : _stamp) = std::move(b64);
}

bool DocSettingsModel::hasImage(DocImage which) const
{
    // Decodes the text on each call instead of testing for emptiness, so text that does not decode
    // counts as no picture.
    return core::decodeImageB64(image(which)).has_value();
}

bool DocSettingsModel::takePicked(DocImage which, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    const std::optional<QString> b64 = core::encodeImageB64(bytes, kDocSettingsPictureLimit);
    if (!b64)
        return false;
    setImage(which, *b64);
    return true;
}

base::Json DocSettingsModel::values() const
{
    // Blank terms are written as an empty string, so clearing a text replaces the saved one.
    // Trimming happens only here: " 30 days " is saved as "30 days", while the model keeps what
    // was typed.
    base::Json terms = base::Json::object();
    for (core::DocType t : termsTypes()) {
        const QString name = core::docTypeName(t);
        terms[name.toStdString()] = _terms.value(name).trimmed().toStdString();
    }
    return base::Json{{"docTemplate", _look->templateKey.toStdString()}, {"docFont", _look->font.toStdString()},
            {"docAccent", _look->accent.toStdString()}, {"docTableStyle", _look->tableStyle.toStdString()},
            {"docBank", _bank.trimmed().toStdString()}, {"docTerms", terms},
            {"docSignature", _sig.toStdString()}, {"docStamp", _stamp.toStdString()}};
}

void DocSettingsModel::save()
{
    _store.savePrefs(values());
}

} // namespace ui::documents
