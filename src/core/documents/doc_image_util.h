#pragma once

// Document pictures (logo, payment QR, signature, stamp, line pictures) are kept as base64
// PNG text, optionally behind a data-URL prefix.

#include <QByteArray>
#include <QString>

#include <optional>

namespace core {

// The bytes of `text` (what follows the first "base64," when there is one); none for the
// empty text or text that is not base64. Never throws.
std::optional<QByteArray> decodeImageB64(const QString &text);

// The picture in `bytes` as PNG (level 9) base64 text without a prefix, its longer side scaled
// down to `limit` when it is larger; none when the bytes do not decode.
std::optional<QString> encodeImageB64(const QByteArray &bytes, int limit);

} // namespace core
