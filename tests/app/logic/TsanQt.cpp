// Qt here is built without ThreadSanitizer. A queued call carries its event
// and arguments (a picture handed to a pane) from the emitting thread to the
// receiver's through Qt's posted-event list, guarded by Qt's own futex-based
// mutex, which the tool does not see: the allocations, reference counts and
// reads on either side then read as raced. Reports with a Qt frame in either
// stack are left out for that reason; everything else is still checked.
// Likewise glibc reloads its time-zone state inside mktime and localtime_r
// under a lock of its own: the application's conversions also take
// LocalTimeMutex, but the play library's frame parser (outside the
// application) converts frame times without it. And a QThread is waited
// for inside Qt: the thread's own thread-local destructors and the freeing
// of its thread-local block by the waiting thread then read as raced.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:tzset_internal\n"
           "race:_dl_deallocate_tls\n";
}
