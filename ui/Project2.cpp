// The program entry: start the application, create the main window, run the loop.
// "quolmar FILE" opens FILE once the window is up.
#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    try {
        Application->Initialize(argc, argv);
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    } catch (...) {
        try {
            throw Exception("");
        } catch (Exception& exception) {
            Application->ShowException(&exception);
        }
    }
    return 0;
}
