/*
 * Keeps a process-wide, mutex-guarded table linking labels and tokens in both directions. Register
 * adds a pair and hooks the label's destroyed signal, whose handler removes the pair, so Find then
 * returns null for that token.
 */
#include "WindowTokens.h"

#include <QObject>

#include <mutex>
#include <unordered_map>

namespace {

struct Registry
{
    std::mutex mutex;
    std::unordered_map<const QObject *, WindowToken> tokens;
    std::unordered_map<WindowToken, QObject *> labels;
};

// Never destroyed: labels may go after static destruction has begun.
Registry &Labels()
{
    static auto *registry = new Registry;
    return *registry;
}

} // namespace

WindowToken WindowTokens::Register(QObject *label)
{
    if (!label)
        return WindowToken();
    Registry &registry = Labels();
    WindowToken token;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = registry.tokens.find(label);
        // A label registered again gets its old token and no second destroyed connection.
        if (found != registry.tokens.end())
            return found->second;
        token = WindowToken::New();
        registry.tokens.emplace(label, token);
        registry.labels.emplace(token, label);
    }
    // Without a context: the connection goes with the label.
    QObject::connect(label, &QObject::destroyed, [token](QObject *gone) {
        Registry &labels = Labels();
        std::lock_guard<std::mutex> lock(labels.mutex);
        labels.labels.erase(token);
        // Erases by address only if the token matches, so an entry a newer label made at the same
        // address stays.
        const auto found = labels.tokens.find(gone);
        if (found != labels.tokens.end() && found->second == token)
            labels.tokens.erase(found);
    });
    return token;
}

QObject *WindowTokens::Find(WindowToken token)
{
    Registry &registry = Labels();
    // The lock guards the maps, not the returned object, which only the GUI thread may rely on
    // staying alive.
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.labels.find(token);
    return found == registry.labels.end() ? nullptr : found->second;
}
