#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// An exception must never cross the event loop. Every event handler runs through `guarded`: a silent
// abort ends it quietly, any other exception goes to the application's exception handler.
using ExceptionHandler = std::function<void(const std::exception&)>;

// The handler now in force; the default one shows the message in an error box.
ExceptionHandler& applicationExceptionHandler();
void setApplicationExceptionHandler(ExceptionHandler handler);
void resetApplicationExceptionHandler();

// Runs `handler` under the guard.
void runGuarded(const std::function<void()>& handler);

// Wraps a member handler for connect(), with the arguments it takes bound at the connection; whatever
// the signal carries is dropped: connect(button, &QPushButton::clicked, guarded(this, &Form::B_SairClick)),
// connect(grid, &Grid::checkChanged, guarded(this, &Form::TotalizaSelecao, Grade::Etiquetas)).
template <typename Object, typename Method, typename... Args>
requires std::is_member_function_pointer_v<Method>
auto guarded(Object* object, Method method, Args... args)
{
    return [object, method, args...](auto&&...) { runGuarded([&] { (object->*method)(args...); }); };
}

// Wraps any callable for connect(). It receives the signal's arguments when it can take them, and
// nothing otherwise: connect(view, &View::titleClicked, guarded([this](int c) { Ordena(c); })).
template <typename Callable>
requires(!std::is_pointer_v<std::decay_t<Callable>>) auto guarded(Callable callable)
{
    return [callable](auto&&... signal) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const Callable&, decltype(signal)...>)
                callable(signal...);
            else
                callable();
        });
    };
}

} // namespace platform
