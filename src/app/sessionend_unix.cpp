// A session manager's request to save may be a checkpoint, and the session may go on after
// it: the window stays, and the quit that ends a session closes it.
#include "sessionend.h"

#include "errorbox.h"
#include "tmainform.h"

#include <QGuiApplication>

namespace sessionend {

void connectTo(TMainForm &form)
{
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form,
                     [&form] { errorbox::guarded([&form] { form.FormDestroy(); }); });
}

}  // namespace sessionend
