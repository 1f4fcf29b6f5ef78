#pragma once
// A stand-in for the main window, for testing the program entry's failure paths:
// its constructor or creation handler fails as the test asks.
#include "Application.h"

enum class FormFault { None, ConstructorThrowsException, ConstructorThrowsOther, FormCreateThrows };

class TForm1 : public TForm {
public:
    static inline FormFault fault = FormFault::None;
    static inline int shown = 0;
    static inline bool createdFully = false;

    explicit TForm1(TApplication* Owner);
    void FormCreate(TObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm1* Form1;
