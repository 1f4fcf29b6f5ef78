#pragma once
// The wait cursor for as long as the guard lives, taken down on every way out,
// an exception included. Before the work starts the windows are repainted, so
// that a dialog just closed leaves no image of itself on the window.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
