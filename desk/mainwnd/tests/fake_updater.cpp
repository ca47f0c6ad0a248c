// Stands in for the updater in tests: tells where it runs from by writing
// its process id beside its executable ("<executable>.pid"), then waits.

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <string>

int main() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return 1;
    }
    path[n] = '\0';
    {
        std::ofstream out(std::string(path) + ".pid");
        out << getpid() << "\n";
    }
    sleep(60);
    return 0;
}
