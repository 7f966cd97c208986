// Baseline for a second start: the single-instance check and nothing else.
#include "Platform.h"

int main()
{
    (void)Platform::BecomeFirstInstance();
    return 0;
}
