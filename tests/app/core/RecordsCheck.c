/* Compiles the plug-in records as C: their layout checks run here too. */
#include <KQSDKRecords.h>

int wd_records_checked_as_c(void)
{
    return (int)sizeof(Qon_DevSearchInfo);
}
