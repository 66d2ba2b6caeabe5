#pragma once

#include <exception>
#include <functional>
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

// Wraps a member handler for connect(): connect(button, &QPushButton::clicked, guarded(this,
// &Form::B_SairClick)).
template <typename Object, typename Method> auto guarded(Object* object, Method method)
{
    return [object, method](auto&&...) { runGuarded([&] { (object->*method)(); }); };
}

} // namespace platform
