#pragma once

#include <exception>

namespace platform {

// Ends an event handler without showing anything (the checks have already spoken to the operator).
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "silent abort"; }
};

[[noreturn]] inline void abortSilently()
{
    throw SilentAbort();
}

} // namespace platform
