#pragma once

#include <Qt>

namespace platform {

// The wait cursor over the whole application for as long as the object lives: a step that reads or writes
// puts one on the stack at its start, and the cursor the operator had comes back however the step ends
// (an error, a silent abort). Work that goes on in the background holds one as a member from its start to
// its end; such work takes the busy shape (the arrow with the hourglass), since the screen still answers
// meanwhile. Nested holders stack, each putting back what it found.
class WaitCursor
{
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace platform
