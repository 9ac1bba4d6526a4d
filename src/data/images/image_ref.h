#pragma once

// Image references: the one text by which documents and preferences name a picture, told
// apart by how it begins ("data:" inline, "http" web, "assets" bundled, anything else a local
// path; empty means no picture).
//
// Invariant: a reference read from a synced document never names a file of this device.
// Another device (or anyone who can write the shop's documents) could otherwise make this one
// read and show, or upload again, any file it can open. Local paths are honoured only when the
// caller says the reference came from this device's own preferences or pickers.

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

enum class ImageRefKind { None, Inline, Network, Asset, LocalFile };

// Where a reference was read from; decides whether a local path may be opened.
enum class ImageOrigin { Synced, Device };

ImageRefKind imageRefKind(const QString &ref);

// Whether the view takes `ref` as an inline picture ("data:image...").
bool isInlineImageRef(const QString &ref);

// The base64 payload of an inline reference decoded: everything after its last ",".
// nullopt when the payload is not valid base64.
std::optional<QByteArray> decodeInlinePayload(const QString &ref);

// The resource path of an "assets..." reference (":/assets/..."), or empty when the reference
// would leave the assets.
QString assetResourcePath(const QString &ref);

// Whether a reference of this kind and origin may be read from the local disk.
bool mayReadLocalFile(ImageRefKind kind, ImageOrigin origin);

} // namespace data
