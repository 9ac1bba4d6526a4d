/*
 * Turns JSON request bodies into changes to user accounts and into signed sessions. An address is
 * checked, then folded to a key, and account creation and sign-in use that same key to reach the
 * store's credentials. Both take a limiter ticket before the password hasher runs, and sign-in
 * also reports its outcome to the limiter. Sign-in and refresh end in the same session builder,
 * which pairs a token with the record. Changes and deletions first look the target up within the
 * actor's own shop, then apply the permission rules, and only then write. Refusals leave as
 * ApiError exceptions.
 */
#include "server/account_service.h"

#include "base/clock.h"
#include "server/api_error.h"
#include "server/collections.h"
#include "server/password_hasher.h"
#include "server/record_store.h"
#include "server/sign_in_limiter.h"
#include "server/token_signer.h"
#include "server/value_compare.h"

#include <QChar>

#include <cctype>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace server {

namespace {

// Both password limits are compared with std::string::size(), so they count bytes, not characters.
constexpr size_t kMinPassword = 6;
constexpr size_t kMaxPassword = 1024;
constexpr size_t kMaxRole = 64;

// Profile fields an account may carry besides the ones the server controls.
const char *const kProfileFields[] = {"name", "phone", "avatar", "lastLogin"};
// Fields that change only through their own flows, which this server does not offer.
const char *const kUnsupportedChanges[] = {"email", "password", "passwordConfirm", "oldPassword", "verified", "tokenKey"};

bool isProfileField(const std::string &key)
{
    // A std::string on the left makes this compare the text; two `const char *` would compare
    // addresses.
    return std::any_of(std::begin(kProfileFields), std::end(kProfileFields), [&](const char *f) { return key == f; });
}

// Writes one entry of the form {field: {code, message}}. A second call for the same field replaces
// the first, so callers test `errors.contains(field)` before adding a further complaint.
void addFieldError(base::Json &data, const std::string &field, const std::string &code, const std::string &message)
{
    data[field] = base::Json{{"code", code}, {"message", message}};
}

// A missing or null field reads as empty text without an error, and the caller decides whether
// empty is allowed. Another type also returns empty text but leaves an entry in `errors`, so an
// empty result alone does not prove that the field was absent.
std::string textField(const base::Json &body, const char *key, base::Json &errors)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string()) {
        addFieldError(errors, key, "validation_invalid_value", "Must be text.");
        return {};
    }
    return it->get<std::string>();
}

bool validRole(const std::string &role)
{
    // Roles are free text of 1 to 64 bytes; there is no list of known names to extend when a new
    // one appears.
    return !role.empty() && role.size() <= kMaxRole;
}

} // namespace

// Keeps references only, so the four objects must outlive the service.
AccountService::AccountService(RecordStore &store, PasswordHasher &hasher, const TokenSigner &tokens,
                               SignInLimiter &limiter)
    : _store(store), _hasher(hasher), _tokens(tokens), _limiter(limiter)
{}

namespace {

// Characters an address may not hold: they are invisible or blank, so two addresses that
// differ only in them look alike.
bool invisibleOrBlank(char32_t c)
{
    // Works on whole code points. Unassigned ones are refused too, so what passes depends on the
    // Unicode tables of the Qt in use.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // Fillers drawn as blank although they are letters.
    return QChar::isSpace(c) || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

// As given: a leading byte order mark stays a character (QString::fromStdString drops it).
QString decoded(const std::string &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // In Qt 6 decode() returns a lazy object, and the conversion to the QString return type does
    // the work here, while the decoder and the viewed `text` both still exist. Returning `auto`
    // would leave it pointing at a dead decoder.
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

// True when one part of the address (the name before "@", or a label of the domain) has
// letters of two scripts, as "vіctim" with a Cyrillic "і" among Latin letters has: such an
// address reads like another account's and could catch its mail or its trust.
bool mixesScripts(const QString &email)
{
    // Splitting first lets the parts differ in script: a Cyrillic name at a Latin domain passes,
    // while one label holding both does not.
    for (const QString &part : email.split(QRegularExpression(QStringLiteral("[@.]")))) {
        std::optional<QChar::Script> seen;
        for (char32_t c : part.toUcs4()) {
            const QChar::Script script = QChar::script(c);
            // Digits, hyphens and combining marks belong to no single script, so they neither set
            // `seen` nor clash with it: "a1-b" counts as Latin throughout.
            if (script == QChar::Script_Common || script == QChar::Script_Inherited || script == QChar::Script_Unknown)
                continue;
            if (seen && *seen != script)
                return true;
            seen = script;
        }
    }
    return false;
}

} // namespace

bool AccountService::validEmail(const std::string &email)
{
    // The length limit is in bytes. The UTF-8 test has to come before decoded(), which would
    // otherwise put replacement characters in place of broken bytes.
    if (email.size() > 254 || !isUtf8(email))
        return false;
    const size_t at = email.find('@');
    // Exactly one "@" is accepted, and not as the first character.
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    const size_t dot = domain.find('.');
    // The domain needs a dot that is neither first nor last: "a@b", "a@.b" and "a@b." all fail.
    // Testing for an empty domain first keeps back() from being called on an empty string, as "a@"
    // would cause.
    if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.')
        return false;
    // UCS-4 matters here: in UTF-16 a character beyond the basic plane is two surrogates, and the
    // category test would refuse each half.
    const auto points = decoded(email).toUcs4();
    return std::none_of(points.begin(), points.end(), [](char32_t c) { return invisibleOrBlank(c); })
            && !mixesScripts(decoded(email));
}

std::string AccountService::emailKey(const std::string &email)
{
    // Compatibility folding (full-width and other look-alike forms to their plain letters)
    // and case folding: addresses that read alike are one account.
    const QString folded = decoded(email)
                                   .normalized(QString::NormalizationForm_KC)
                                   .toCaseFolded()
                                   .normalized(QString::NormalizationForm_KC);
    return folded.toStdString();
}

base::Json AccountService::session(const base::Json &record, const std::string &device) const
{
    // The record must hold a text `id`, as it is read without a check for a missing key. An empty
    // `device` stands for a session that names none.
    return base::Json{{"token", _tokens.issue(record["id"].get<std::string>(), TokenSigner::Kind::Auth, device)},
            {"record", record}};
}

namespace {

// The device a sign-in names (`device`): up to 32 letters and digits, else none.
std::string signInDevice(const base::Json &body)
{
    // A missing, malformed or overlong device counts as none and does not fail the sign-in; a name
    // of 33 characters is dropped, not cut to 32.
    const auto it = body.find("device");
    if (it == body.end() || !it->is_string())
        return {};
    const std::string &device = it->get_ref<const std::string &>();
    if (device.empty() || device.size() > 32)
        return {};
    // The cast is required because isalnum() is undefined for negative values, which a plain char
    // can have for bytes above 127.
    for (const char c : device)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return {};
    return device;
}

} // namespace

// The checks run in a fixed order: the form of the fields, the caller's rights, whether the
// address is taken, and last the hashing. Field errors are collected and reported together,
// whereas the later checks stop at the first refusal.
base::Json AccountService::create(const base::Json &body, const std::optional<AuthUser> &creator,
                                  const std::string &address)
{
    if (!body.is_object())
        throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
    base::Json errors = base::Json::object();
    const std::string email = textField(body, "email", errors);
    const std::string password = textField(body, "password", errors);
    const std::string confirm = textField(body, "passwordConfirm", errors);
    // A wrong type has already been noted by textField(); the guard keeps "Cannot be blank." from
    // replacing that message.
    if (!errors.contains("email")) {
        if (email.empty())
            addFieldError(errors, "email", "validation_required", "Cannot be blank.");
        else if (!validEmail(email))
            addFieldError(errors, "email", "validation_is_email", "Must be a valid email address.");
    }
    if (!errors.contains("password") && (password.size() < kMinPassword || password.size() > kMaxPassword))
        addFieldError(errors, "password", "validation_length_out_of_range", "The length must be between 6 and 1024.");
    if (!errors.contains("passwordConfirm") && confirm != password)
        addFieldError(errors, "passwordConfirm", "validation_values_mismatch", "Values don't match.");

    // The new record is built from chosen fields instead of a copy of the body, so a client's own
    // `verified` or `emailVisibility` has no effect.
    base::Json fields = base::Json::object();
    fields["email"] = email;
    fields["emailVisibility"] = false;
    fields["verified"] = false;
    for (const char *f : kProfileFields)
        fields[f] = textField(body, f, errors);
    const std::string role = textField(body, "role", errors);
    const std::string shopId = textField(body, "shopId", errors);
    if (!errors.empty())
        throw ApiError(400, "Failed to create record.", errors);

    const auto super = body.find("superAdmin");
    // Only null and the boolean false pass, so a client may send the field unset; even the text
    // "false" is refused.
    if (super != body.end() && !super->is_null() && *super != false)
        throw ApiError::forbidden("The superAdmin flag cannot be set through the API.");
    std::string shop; // empty: the new account's own id (rule 1)
    std::string newRole;
    // No creator means a sign-up that opens a shop. `shop` then stays empty, since the id it
    // should equal does not exist until the store makes the account.
    if (!creator) {
        if (!shopId.empty())
            throw ApiError::forbidden("Only an Admin of a shop adds accounts to it.");
        if (!role.empty() && role != "Admin")
            throw ApiError::forbidden("A new shop's first account is its Admin.");
        newRole = "Admin";
    } else {
        if (!creator->isAdmin())
            throw ApiError::forbidden("Only an Admin adds accounts to a shop.");
        // Naming one's own shop is allowed and changes nothing, because the creator's `shopId` is
        // what gets used.
        if (!shopId.empty() && shopId != creator->shopId)
            throw ApiError::forbidden("Accounts can be added to your own shop only.");
        shop = creator->shopId;
        newRole = role.empty() ? "Cashier" : role;
        if (!validRole(newRole))
            throw ApiError::invalidField("role", "validation_invalid_value", "Invalid role.");
    }
    fields["role"] = newRole;
    fields["shopId"] = shop; // the store fills in the new id when empty
    fields["superAdmin"] = false;

    // The lookup goes by the folded key, so another spelling of a taken address is refused as
    // well, and before any hashing is paid for.
    if (_store.credential(emailKey(email)))
        throw ApiError::invalidField("email", "validation_not_unique", "The email is invalid or already in use.",
                                     "Failed to create record.");
    // Stays in scope until the function returns, so it covers both the hashing and the store call.
    SignInLimiter::Ticket ticket(_limiter, address);
    if (!ticket.ok())
        throw ApiError::tooManyRequests(1, "Too many sign-ups at once.");
    std::string hash;
    try {
        hash = _hasher.hash(password);
    } catch (const PasswordHasher::Busy &) {
        throw ApiError::tooManyRequests(1, "The server is busy.");
    }
    // `fields` is moved from in this call, which is why the key is computed from the separate
    // `email` string.
    return _store.createAccount(std::move(fields), emailKey(email), hash, shop);
}

// Makes the marks match `ids` in both directions. With ids {a, x} and accounts a (unmarked) and b
// (marked), a gains the mark, b loses it and x is returned. An empty list therefore clears the
// marks of all accounts.
std::vector<std::string> AccountService::setVendorAccounts(const std::vector<std::string> &ids)
{
    std::vector<std::string> missing;
    for (const std::string &id : ids)
        if (!_store.findUser(id))
            missing.push_back(id);
    for (const base::Json &account : _store.allAccounts()) {
        const std::string id = account.value("id", std::string());
        const bool vendor = std::find(ids.begin(), ids.end(), id) != ids.end();
        // Writing only on a difference means that a restart with the same ids updates no record.
        if (account.value("superAdmin", false) != vendor)
            _store.update(usersCollection(), account.value("shopId", std::string()), id,
                          base::Json{{"superAdmin", vendor}});
    }
    return missing;
}

base::Json AccountService::signIn(const base::Json &body, const std::string &address)
{
    if (!body.is_object())
        throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
    base::Json errors = base::Json::object();
    const std::string identity = textField(body, "identity", errors);
    const std::string password = textField(body, "password", errors);
    if (identity.empty() && !errors.contains("identity"))
        addFieldError(errors, "identity", "validation_required", "Cannot be blank.");
    if (password.empty() && !errors.contains("password"))
        addFieldError(errors, "password", "validation_required", "Cannot be blank.");
    if (!errors.empty())
        throw ApiError(400, "Failed to authenticate.", errors);
    // The identity is folded but not validated: a malformed one finds no credential and fails like
    // a wrong password. The limiter gets the same key, so spelling variants of an address share
    // one failure count.
    const std::string key = emailKey(identity);
    // Asked before the hasher is used, so a blocked account or address costs no hashing.
    if (const int wait = _limiter.retryAfterSeconds(address, key); wait > 0)
        throw ApiError::tooManyRequests(wait, "Too many failed sign-ins.");
    SignInLimiter::Ticket ticket(_limiter, address);
    if (!ticket.ok())
        throw ApiError::tooManyRequests(1, "Too many sign-ins at once.");
    bool ok = false;
    std::optional<base::Json> record;
    try {
        const auto cred = _store.credential(key);
        if (!cred) {
            // An unknown address still goes through the hasher and then ends in the same 400 as a
            // wrong password, so the reply does not tell which addresses have accounts.
            _hasher.verifyNothing(password);
        } else if (_hasher.verify(cred->passwordHash, password)) {
            record = _store.findUser(cred->userId);
            // A credential whose user record is gone counts as a failed sign-in even when the
            // password matches.
            ok = record.has_value();
        }
    } catch (const PasswordHasher::Busy &) {
        // Leaves before failed() is reached, so a busy server does not count against the account
        // or the address.
        throw ApiError::tooManyRequests(1, "The server is busy.");
    }
    if (!ok) {
        _limiter.failed(address, key);
        throw ApiError(400, "Failed to authenticate.");
    }
    _limiter.succeeded(address, key);
    // Kept for the vendor console's "last seen"; a failure to note it never fails a sign-in.
    try {
        // `record` was read before this note, so the session returned below carries the account as
        // it stood then.
        _store.noteSignIn(record->value("id", std::string()), _store.clock().nowMs());
    } catch (const std::exception &) {
    }
    // The session remembers the device it was opened on, for what the device writes later.
    return session(*record, signInDevice(body));
}

// Reads the record afresh, so the client gets the current role and profile, and an account deleted
// since the token was issued gets no new one. The device carries over from the user passed in.
base::Json AccountService::refresh(const AuthUser &user)
{
    const auto record = _store.findUser(user.uid);
    if (!record)
        throw ApiError::notFound("Missing auth record context.");
    return session(*record, user.device);
}

void AccountService::requestPasswordReset(const base::Json &body)
{
    // value() throws on anything but an object, hence the test before it. Any other body gives
    // empty text, which validEmail() refuses for want of an "@".
    const std::string email = body.is_object() && body.value("email", base::Json()).is_string()
            ? body["email"].get<std::string>()
            : std::string();
    if (!validEmail(email))
        throw ApiError::invalidField("email", "validation_is_email", "Must be a valid email address.",
                                     "An error occurred while validating the submitted data.");
}

// Collects the accepted fields in `changes` and writes them with one call at the end, so a refused
// field anywhere in the body leaves the record untouched.
base::Json AccountService::update(const AuthUser &actor, const std::string &id, const base::Json &body)
{
    if (!body.is_object())
        throw ApiError::badRequest("Failed to load the submitted data due to invalid formatting.");
    const CollectionSpec &users = usersCollection();
    // The lookup is bound to the actor's shop: an account of another shop gives the same 404 as an
    // id that does not exist.
    const auto target = _store.get(users, actor.shopId, id);
    if (!target)
        throw ApiError::notFound();
    const bool self = actor.uid == id;
    if (!self && target->value("shopId", std::string()) == id)
        throw ApiError::forbidden("The shop's owner is changed by nobody but the owner.");
    base::Json changes = base::Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        const std::string &key = it.key();
        const base::Json &value = it.value();
        // These are refused even when the value equals the stored one, unlike `superAdmin`,
        // `shopId` and `role` below.
        if (std::any_of(std::begin(kUnsupportedChanges), std::end(kUnsupportedChanges),
                        [&](const char *k) { return key == k; }))
            throw ApiError::invalidField(key, "validation_not_supported", "This field cannot be changed here.",
                                         "Failed to update record.");
        // A field the record lacks compares as null, so sending null for it is no change.
        const base::Json current = target->value(key, base::Json());
        if (key == "superAdmin" || key == "shopId") {
            if (value != current)
                throw ApiError::forbidden("The " + key + " field cannot be changed.");
            continue;
        }
        if (key == "role") {
            // Comparing before the rights check lets a user send their whole record back, own role
            // included, without a 403.
            if (value == current)
                continue;
            if (self || !actor.isAdmin())
                throw ApiError::forbidden("Only an Admin of the shop changes another account's role.");
            if (!value.is_string() || !validRole(value.get<std::string>()))
                throw ApiError::invalidField("role", "validation_invalid_value", "Invalid role.",
                                             "Failed to update record.");
            changes[key] = value;
            continue;
        }
        if (!isProfileField(key))
            continue; // the record API ignores fields a collection does not have
        if (!self && !actor.isAdmin())
            throw ApiError::forbidden();
        if (!value.is_null() && !value.is_string())
            throw ApiError::invalidField(key, "validation_invalid_value", "Must be text.", "Failed to update record.");
        // Null clears a profile field, stored as empty text just as create() stores an absent one.
        changes[key] = value.is_null() ? base::Json("") : value;
    }
    return _store.update(users, actor.shopId, id, changes);
}

// Any user may delete their own account, the owner included. Deleting another takes an Admin of
// the same shop, and the target must not be the owner.
base::Json AccountService::remove(const AuthUser &actor, const std::string &id)
{
    const CollectionSpec &users = usersCollection();
    const auto target = _store.get(users, actor.shopId, id);
    if (!target)
        throw ApiError::notFound();
    if (actor.uid != id && !actor.isAdmin())
        throw ApiError::forbidden();
    if (actor.uid != id && target->value("shopId", std::string()) == id)
        throw ApiError::forbidden("The shop's owner is deleted by nobody but the owner.");
    return _store.remove(users, actor.shopId, id);
}

} // namespace server
