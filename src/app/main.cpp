#include "errorbox.h"
#include "tmainform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(errorbox::kTitle);
    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
