// Reference for the idle CPU: a process that only wakes every 200 ms, as
// the window's poll of the active window does.
#include <time.h>

int main(void)
{
    const struct timespec period = {0, 200 * 1000 * 1000};
    for (;;)
        nanosleep(&period, NULL);
}
