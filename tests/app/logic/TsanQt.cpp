// Qt hands a queued call from the emitting thread to the receiver's through
// its posted-event list, guarded by Qt's own futex-based mutex, which
// ThreadSanitizer does not see in a Qt built without it: the event and its
// arguments (a picture handed to a pane) then read as raced between the two
// threads. The hand-over itself is Qt's; what the slots do is still checked
// everywhere else.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race:QObject::event\n";
}
