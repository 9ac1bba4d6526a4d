/*
 * Keeps fault rules in the order added, with one mutex guarding all state. take gives out a copy
 * of the first matching rule, which can then be passed to hold and its id to finished. The counts
 * sit in a map of their own, so they outlive the rules. Ids only grow, which lets release cover
 * every rule so far with a single number.
 */
#include "server/fault_injector.h"

#include <chrono>

namespace server {

namespace {

bool pathMatches(const std::string &rule, const std::string &path)
{
    if (rule.empty())
        return true;
    if (path.compare(0, rule.size(), rule) != 0)
        return false;
    // Rule "/api/docs" matches "/api/docs" and "/api/docs/1" but not "/api/docsx". The length test
    // comes first, so the index after it stays inside the path.
    return path.size() == rule.size() || rule.back() == '/' || path[rule.size()] == '/';
}

} // namespace

int FaultInjector::add(FaultRule rule)
{
    std::lock_guard guard(_lock);
    rule.id = ++_added;
    _rules.push_back(std::move(rule));
    return _added;
}

void FaultInjector::clear()
{
    std::lock_guard guard(_lock);
    _rules.clear();
}

std::optional<FaultRule> FaultInjector::take(const std::string &method, const std::string &path)
{
    std::lock_guard guard(_lock);
    for (auto it = _rules.begin(); it != _rules.end(); ++it) {
        if ((!it->method.empty() && it->method != method) || !pathMatches(it->path, path))
            continue;
        // Copied because the erase below would leave a reference dangling.
        FaultRule rule = *it;
        ++_uses[rule.id].taken;
        // A rule with times -1 fails the first test, so it is not counted down and stays until
        // cleared.
        if (it->times > 0 && --it->times == 0)
            _rules.erase(it);
        return rule;
    }
    return std::nullopt;
}

void FaultInjector::finished(int id)
{
    std::lock_guard guard(_lock);
    ++_uses[id].finished;
}

FaultInjector::Uses FaultInjector::uses(int id)
{
    std::lock_guard guard(_lock);
    auto it = _uses.find(id);
    return it == _uses.end() ? Uses() : it->second;
}

void FaultInjector::hold(const FaultRule &rule)
{
    std::unique_lock guard(_lock);
    // The wait gives up the mutex while it sleeps, so a held request does not block the other
    // methods. The condition is tested before sleeping, so a rule already released returns at
    // once.
    _wake.wait_for(guard, std::chrono::milliseconds(rule.delayMs),
            [&] { return _stopping || rule.id <= _releasedUpTo; });
}

void FaultInjector::release()
{
    std::lock_guard guard(_lock);
    // After rules 1 to 3 this becomes 3, and a rule 4 added later holds as usual.
    _releasedUpTo = _added;
    _wake.notify_all();
}

void FaultInjector::shutdown()
{
    std::lock_guard guard(_lock);
    // Nothing resets this, so holds that begin later also return at once, whatever their rule.
    _stopping = true;
    _wake.notify_all();
}

} // namespace server
