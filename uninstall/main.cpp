// MirelUni: removes the installed product. Started from its menu entry, it
// restarts itself from a work folder (see uninstall_app.h).
#include "uninstall/uninstall_app.h"

int main(int argc, char** argv) {
    return mirel::uninstall::wWinMain(argc, argv);
}
