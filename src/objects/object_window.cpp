/*
 * Keeps window factories by window class name in a function-local static, built on first use so
 * start-up registration always finds it; creating a window calls the registered factory, or yields
 * null for an unknown kind.
 */
#include "objects/object_window.h"

#include <QHash>

namespace objects {

namespace {
QHash<QString, window_factory>& factories()
{
    static QHash<QString, window_factory> f;
    return f;
}
}  // namespace

void register_window_factory(const QString& window_kind, window_factory factory)
{
    // An empty factory removes the kind.
    if (factory)
        factories().insert(window_kind, std::move(factory));
    else
        factories().remove(window_kind);
}

void unregister_window_factory(const QString& window_kind) { factories().remove(window_kind); }

bool has_window_factory(const QString& window_kind) { return factories().contains(window_kind); }

object_window* create_object_window(const QString& window_kind, nv_generic_vekta_object& object)
{
    const window_factory f = factories().value(window_kind);
    return f ? f(object) : nullptr;
}

}  // namespace objects
