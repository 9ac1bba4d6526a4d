/*
 * Reads and merges one profile document per account id straight through the repository, with
 * nothing cached between calls.
 */
#include "data/staff/profile_book.h"

#include "base/json_reader.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kProfileDocs = QStringLiteral("profiles");

} // namespace

QString ProfileBook::photo(const QString &uid) const
{
    const auto doc = _repo->documents().doc(kProfileDocs, uid);
    // A missing profile and one without a photo both give an empty string, so the caller cannot
    // tell them apart.
    return doc ? base::jTextOnly(*doc, "photo") : QString();
}

void ProfileBook::savePhoto(const QString &uid, const QString &photo, const QString &name) const
{
    _repo->documents().setDoc(kProfileDocs, uid,
            base::Json{{"photo", photo.toStdString()}, {"name", name.toStdString()}},
            PosRepository::Merge::Yes);
}

} // namespace data
