// Baseline for a second start: the single-instance check and nothing else.
#include "SingleInstance.h"

int main()
{
    (void)Platform::becomeFirstInstance();
    return 0;
}
