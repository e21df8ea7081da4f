#pragma once

// What the live page asks of the main window, which sits above the pages in
// the link order and implements this. The live page finds it as its
// top-level window. GUI thread.
class ILivePageHost
{
public:
    virtual ~ILivePageHost() = default;

    // Shows the e-map window over the whole main window.
    virtual void ShowEmapWindow() = 0;
    // Runs the tour task at index of the operator's plan file, stopping a
    // tour that runs first; false, and nothing stopped, when there is no
    // such task.
    virtual bool StartTour(int index) = 0;
    // Stops the tour that runs, if any, and forgets its name.
    virtual void StopTour() = 0;
};
