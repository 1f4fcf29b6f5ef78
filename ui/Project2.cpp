// The program entry: start the application, create the main window, run the loop.
// "quolmar FILE" opens FILE once the window is up; "quolmar --help" tells how.
#include "Application.h"
#include "HugePages.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    // --help, --version and options the window does not know end it before it starts.
    if (const std::optional<int> status = CommandLine(argc, argv)) return *status;
    StartOnHugePages(argv);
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
