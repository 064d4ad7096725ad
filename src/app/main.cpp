#include "application.h"
#include "tmainform.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TMainForm MainForm;
    QObject::connect(&MainForm, &TMainForm::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    MainForm.show();
    return app.exec();
}
