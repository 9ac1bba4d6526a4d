/*
 * Resolves session and file tokens to accounts. A token supplies the uid, and the account is then
 * read from the store on each call, so role and shop come from the record and not from the token.
 * identify keeps a missing token apart from a bad one, and require and requireForFile build on
 * that difference.
 */
#include "server/authenticator.h"

#include "server/api_error.h"
#include "server/record_store.h"
#include "server/token_signer.h"

namespace server {

Authenticator::Authenticator(const TokenSigner &tokens, RecordStore &store) : _tokens(tokens), _store(store) {}

std::optional<AuthUser> Authenticator::identify(std::string_view authorization) const
{
    while (!authorization.empty() && authorization.front() == ' ')
        authorization.remove_prefix(1);
    while (!authorization.empty() && authorization.back() == ' ')
        authorization.remove_suffix(1);
    if (authorization.empty())
        return std::nullopt;
    constexpr std::string_view bearer = "Bearer ";
    // The match is exact, so "bearer x" goes on whole as the token. A lone "Bearer " has already
    // lost its space to the trimming and is verified as the token "Bearer".
    if (authorization.substr(0, bearer.size()) == bearer)
        authorization.remove_prefix(bearer.size());
    const auto claims = _tokens.verifyClaims(authorization);
    if (!claims)
        throw ApiError::unauthorized();
    const auto record = _store.findUser(claims->uid);
    if (!record)
        throw ApiError::unauthorized();
    AuthUser user = AuthUser::fromRecord(*record);
    // fromRecord leaves the device empty, as it belongs to the session and not to the stored
    // account.
    user.device = claims->device;
    return user;
}

AuthUser Authenticator::requireForFile(std::string_view authorization, std::string_view fileToken) const
{
    // A bad session token throws inside identify, so a valid file token cannot make up for it; the
    // file token counts only when the header is empty or blank.
    if (auto user = identify(authorization))
        return *user;
    if (fileToken.empty())
        throw ApiError::unauthorized();
    const auto uid = _tokens.verify(fileToken, TokenSigner::Kind::File);
    // A token that fails and an account that is gone both leave the record empty, and so end in
    // the same 401.
    const auto record = uid ? _store.findUser(*uid) : std::nullopt;
    if (!record)
        throw ApiError::unauthorized();
    return AuthUser::fromRecord(*record);
}

std::string Authenticator::fileToken(const AuthUser &user) const
{
    return _tokens.issue(user.uid, TokenSigner::Kind::File);
}

AuthUser Authenticator::require(std::string_view authorization) const
{
    auto user = identify(authorization);
    if (!user)
        throw ApiError::unauthorized();
    return *user;
}

} // namespace server
