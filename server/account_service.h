#pragma once

// User accounts: creation, sign-in, session refresh, password-reset requests, and the rules
// for changing and deleting `users` records. The rules (the server enforces them whatever a
// client checks on its own side):
//  1. Creating an account without a token opens a new shop: the account's id becomes its
//     `shopId` and its role is "Admin". Such a request may not name a shop or another role.
//  2. Creating an account with a token is an Admin adding staff to their own shop; the new
//     account's role comes from the request ("Cashier" when it names none).
//  3. Nobody sets `superAdmin` through the API, and no account changes shops: the vendor's
//     staff are named out of band, by account id (`--vendor-account`), never by an address
//     someone could sign up.
//  4. A user cannot change their own `role`; only an Admin of the same shop changes roles.
//     Writing the value an account already has is no change.
//  5. A user edits their own profile fields; an Admin also edits those of their shop's staff.
//  6. The shop's owner (the account that opened it, whose id is the shop id) is changed and
//     deleted by nobody but itself: no staff account, Admin or not, demotes or removes it.
// E-mail addresses are one account when they read alike: the key of an address is its
// compatibility- and case-folded form, and invisible or blank characters are refused.
// Thread-safe; password hashing runs outside the store's lock.

#include "base/json.h"
#include "server/auth_user.h"

#include <optional>
#include <string>
#include <vector>

namespace server {

class PasswordHasher;
class RecordStore;
class SignInLimiter;
class TokenSigner;

class AccountService
{
public:
    AccountService(RecordStore &store, PasswordHasher &hasher, const TokenSigner &tokens, SignInLimiter &limiter);

    // The new account's record. Throws ApiError: 400 with field codes, 403 for rule 1-3,
    // 429 while hashing is busy or `address` has as many hashes under way as it may.
    base::Json create(const base::Json &body, const std::optional<AuthUser> &creator, const std::string &address = {});
    // {token, record}, the sign-in noted (RecordStore::noteSignIn); 400 for an unknown e-mail or a wrong password alike; 429 with a retry
    // time after too many failures of the account or the address (SignInLimiter), or while
    // hashing is busy.
    base::Json signIn(const base::Json &body, const std::string &address = {});
    // {token, record} for a token already checked by the Authenticator.
    base::Json refresh(const AuthUser &user);
    // 400 for a malformed address; otherwise accepted (this server sends no mail).
    void requestPasswordReset(const base::Json &body);
    base::Json update(const AuthUser &actor, const std::string &id, const base::Json &body);
    base::Json remove(const AuthUser &actor, const std::string &id);

    // The accounts of these ids are the vendor's own staff (`superAdmin`), every other
    // account is not: the marks are set once, before the server serves. An id of no account
    // is skipped and returned.
    std::vector<std::string> setVendorAccounts(const std::vector<std::string> &ids);

    static bool validEmail(const std::string &email);
    static std::string emailKey(const std::string &email);

private:
    base::Json session(const base::Json &record, const std::string &device = {}) const;

    RecordStore &_store;
    PasswordHasher &_hasher;
    const TokenSigner &_tokens;
    SignInLimiter &_limiter;
};

} // namespace server
