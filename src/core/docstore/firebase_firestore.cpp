/*
 * Holds the one context that everything made from the facade shares. Installing or clearing a
 * backend there reaches existing references too, as they look it up on use.
 */
#include "core/docstore/firebase_firestore.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/backend/fs_backend.h"

namespace core {

FirebaseFirestore::FirebaseFirestore()
    : _context(std::make_shared<FsContext>())
{ }

FirebaseFirestore::FirebaseFirestore(std::shared_ptr<FsBackend> backend)
    : FirebaseFirestore()
{
    useBackend(std::move(backend));
}

FirebaseFirestore::~FirebaseFirestore()
{
    // References may keep the context alive after the facade is gone, so the slot is emptied here.
    _context->useBackend(nullptr);
}

void FirebaseFirestore::useBackend(std::shared_ptr<FsBackend> backend)
{
    _context->useBackend(std::move(backend));
}

std::shared_ptr<FsBackend> FirebaseFirestore::backend() const
{
    return _context->backend();
}

std::shared_ptr<FsBackend> FirebaseFirestore::requireBackend() const
{
    return requireFsBackend(_context.get());
}

CollectionReference FirebaseFirestore::collection(const QString &path) const
{
    QStringList segments = splitFsPath(path);
    // This also refuses "" and "/", which split into 0 segments.
    if (segments.size() % 2 == 0)
        throw ArgumentError(QStringLiteral("path"), path,
                QStringLiteral("ເສັ້ນທາງ collection ຕ້ອງມີຈຳນວນສ່ວນເປັນຄີກ"));
    return CollectionReference(_context, std::move(segments));
}

QStringList splitFsPath(const QString &path)
{
    // "/shops//A/" gives shops and A.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace core
