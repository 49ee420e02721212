#pragma once

#include "Prompt.h"

#include <QObject>
#include <type_traits>
#include <utility>

// Connects a signal to a handler that runs as a user's operation does under showErrors: whatever
// it throws is shown and logged, and nothing reaches the code that emitted the signal. The
// handler takes the signal's arguments or none; the connection ends with the context object.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [handler = std::move(handler)](const auto&... args) {
            try {
                if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            } catch (...) {
                showCaughtError();
            }
        },
        type);
}
