#pragma once

// Turns a request's `Authorization` header into the account it stands for. The header holds
// the raw token; a leading "Bearer " is accepted too. Thread-safe.

#include "server/auth_user.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

class RecordStore;
class TokenSigner;

class Authenticator
{
public:
    Authenticator(const TokenSigner &tokens, RecordStore &store);

    // nullopt when the header is absent or empty; throws ApiError 401 for a token that is
    // malformed, badly signed, expired or whose account no longer exists.
    std::optional<AuthUser> identify(std::string_view authorization) const;
    // As identify, and a missing token is 401 too.
    AuthUser require(std::string_view authorization) const;
    // The account of a session token in `authorization` or, when that is empty, of a file
    // token (`?token=` of a file address). Throws ApiError 401 when neither is valid.
    AuthUser requireForFile(std::string_view authorization, std::string_view fileToken) const;
    // A file token for `user`, valid for minutes.
    std::string fileToken(const AuthUser &user) const;

private:
    const TokenSigner &_tokens;
    RecordStore &_store;
};

} // namespace server
